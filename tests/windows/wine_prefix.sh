#!/bin/sh
# The Wine prefix every Windows test runs in, made once per build tree:
# without Mono and Gecko (the programs need neither, and their installers
# would ask). Skipped (77) when there is no Windows build to test.
set -u
prefix=$1
if [ ! -x "$WIN_BIN_DIR/kelmiraput.exe" ] && [ ! -f "$WIN_BIN_DIR/kelmiraput.exe" ]; then
    echo "no Windows build in $WIN_BIN_DIR (scripts/build-windows makes it)"
    exit 77
fi
command -v wine >/dev/null || { echo "wine is not installed"; exit 77; }
if [ -f "$prefix/system.reg" ]; then
    echo "Wine prefix $prefix is there"
    exit 0
fi
WINEPREFIX=$prefix WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all wineboot -i
code=$?
# wineboot returns before the prefix's server has written everything.
WINEPREFIX=$prefix wineserver -w
[ $code -eq 0 ] && [ -f "$prefix/system.reg" ]
