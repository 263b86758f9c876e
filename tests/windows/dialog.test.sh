#!/bin/sh
# The Windows setup dialog under Wine on a 1920x1080 virtual screen: its
# resources, its list against the modes Wine reports, its controls' places
# and pixels, its keys and clicks, and the show's exit when it is cancelled
# (tests/windows/dialog.py has the list). Skipped (77) without a Windows
# build. DIALOG_KEEP=DIR keeps the screenshots and the probe's reports there.
set -u
WIN_BIN_DIR=${WIN_BIN_DIR:-$BUILD_DIR/win64/bin}
for program in dialog-probe.exe kelmiraput.exe; do
    if [ ! -f "$WIN_BIN_DIR/$program" ]; then
        echo "no $program in $WIN_BIN_DIR (scripts/build-windows makes it)"
        exit 77
    fi
done
command -v wine >/dev/null || { echo "wine is not installed"; exit 77; }
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
    python3 "$SOURCE_DIR/tests/windows/dialog.py" "$WIN_BIN_DIR" "$SOURCE_DIR"
