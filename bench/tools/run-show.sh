#!/bin/sh
# run-show.sh SIZE SECONDS OUT: runs the real show on a private virtual display
# of SIZE (the dialog then offers only that mode, which this script picks),
# timed by the preloaded swap clock ($SWAPCLOCK, built from swapclock.c), and
# writes the clock's figures to OUT. SECONDS 0 lets the show end by itself;
# otherwise Escape is pressed after SECONDS. Run from anywhere; BIN_DIR and
# SOURCE_DIR default to this checkout's build/bin and top folder.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
export SOURCE_DIR="${SOURCE_DIR:-$(dirname "$(dirname "$here")")}"
export BIN_DIR="${BIN_DIR:-$SOURCE_DIR/build/bin}"
export SIZE="$1" SECONDS_TO_RUN="$2" OUT="$3"
inner=$(mktemp)
trap 'rm -f "$inner"' EXIT
cat > "$inner" <<'INNER'
. "$SOURCE_DIR/tests/demo/dialog_driver.sh"
cd "$BIN_DIR"
SWAPCLOCK_OUT="$OUT" LD_PRELOAD="$SWAPCLOCK" ./kelmiraput > "$OUT.log" 2>&1 &
pid=$!
dialog=$(dialog_window) || exit 1
xdotool windowfocus --sync "$dialog"
xdotool key --delay 50 Tab Tab Home shift+Tab shift+Tab Return
show=$(show_window) || exit 1
if [ "$SECONDS_TO_RUN" != 0 ]; then
    sleep "$SECONDS_TO_RUN"
    xdotool windowfocus --sync "$show" 2>/dev/null || true
    xdotool key Escape
fi
wait $pid
INNER
xvfb-run -a -s "-screen 0 ${SIZE}x24 -noreset" sh "$inner"
