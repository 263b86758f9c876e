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

# Under Wine the dialog's X window carries its title a moment before it can
# take the focus (xdotool then fails with BadMatch and the keys go nowhere):
# wait until it is visible and the focus lands.
dialog_keys() {
    dialog=$(window_id '^Kelmiraput \[X\]$' 60) || { echo "no setup dialog appeared"; return 1; }
    tries=100
    until xdotool search --onlyvisible --name '^Kelmiraput \[X\]$' >/dev/null 2>&1 &&
        xdotool windowfocus --sync "$dialog" 2>/dev/null; do
        tries=$((tries - 1))
        [ $tries -gt 0 ] || { echo "the setup dialog never took the focus"; return 1; }
        sleep 0.1
    done
    xdotool key --delay 100 "$@"
}

# The show's window ends with Escape here: after a WM_DELETE_WINDOW sent to
# Wine's window on this display without a window manager, the program ends
# in an X error inside Wine (BadWindow on X_UnmapWindow, exit 1) whatever
# the program does; Escape ends the same frame loop the same way.
close_box() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool key Escape
}
