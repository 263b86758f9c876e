#!/bin/sh
# Each Windows program imports only DLLs that every 64-bit Windows has: a
# static build that slipped (libstdc++, libwinpthread, libgcc, a library's
# own DLL) would not start on a machine without MinGW.
set -u
. "$SOURCE_DIR/tests/windows/windows_driver.sh"
require_windows_build
allowed="ADVAPI32.dll GDI32.dll IMM32.dll KERNEL32.dll OLE32.dll OLEAUT32.dll OPENGL32.dll
SETUPAPI.dll SHELL32.dll SHLWAPI.dll USER32.dll VERSION.dll WINMM.dll msvcrt.dll"
failed=0
for exe in kelmiraput.exe kelmiraput-capture.exe; do
    imports=$(x86_64-w64-mingw32-objdump -p "$WIN_BIN_DIR/$exe" | awk '/DLL Name:/ {print $3}' | sort -u)
    [ -n "$imports" ] || { echo "FAIL: $exe: no imports read"; failed=1; continue; }
    echo "$exe imports:" $imports
    for dll in $imports; do
        if ! echo "$allowed" | tr ' ' '\n' | grep -qix "$dll"; then
            echo "FAIL: $exe imports $dll, which is not a Windows system DLL"
            failed=1
        fi
    done
done
exit $failed
