# Sourced by the Windows tests: the Linux tests' dialog driver (windows are
# found and keys typed the same way under Wine), plus what running the .exe
# files under Wine needs. The environment (tests/CMakeLists.txt) gives
# WIN_BIN_DIR, WINEPREFIX and WINEDEBUG.
. "$SOURCE_DIR/tests/demo/dialog_driver.sh"

# Skipped (77) without a Windows build or Wine.
require_windows_build() {
    if [ ! -f "$WIN_BIN_DIR/kelmiraput.exe" ]; then
        echo "no Windows build in $WIN_BIN_DIR (scripts/build-windows makes it)"
        exit 77
    fi
    command -v wine >/dev/null || { echo "wine is not installed"; exit 77; }
}

# windows_path UNIX_PATH: the same file as a Windows program names it (Wine
# maps the Unix root to drive Z:).
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

# lit_fraction PNG: the share of pixels that are not (near) black.
lit_fraction() {
    convert "$1" -colorspace gray -threshold 4% -format '%[fx:mean]' info:
}
