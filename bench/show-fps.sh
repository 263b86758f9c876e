#!/bin/sh
# Frames per second of the real show on this machine's GL (Mesa's software
# renderer here), at 1280x720 and 640x360, and its start-up time: from the
# window's creation (right after the setup dialog) to the first presented
# frame, and from process start (dialog answered at once by this script).
#
# Usage: bench/show-fps.sh [SECONDS]   (default 20 s of show per size)
# Needs a build (scripts/build) and xvfb-run, xdotool, a C compiler.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
bin="$top/build/bin"
seconds=${1:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -shared -fPIC -O2 "$here/tools/swapclock.c" -o "$work/swapclock.so" -ldl

cat > "$work/run" <<'INNER'
#!/bin/sh
# run SIZE SECONDS OUT: picks SIZE in the dialog (the screen offers only it).
. "$TOP/tests/demo/dialog_driver.sh"
cd "$BIN"
SWAPCLOCK_OUT="$3" LD_PRELOAD="$WORK/swapclock.so" ./kelmiraput > "$3.log" 2>&1 &
pid=$!
dialog=$(dialog_window) || exit 1
xdotool windowfocus --sync "$dialog"
xdotool key --delay 50 Tab Tab Home shift+Tab shift+Tab Return
show=$(show_window) || exit 1
sleep "$2"
xdotool windowfocus --sync "$show" 2>/dev/null || true
xdotool key Escape
wait $pid
INNER

printf '%-10s %8s %10s %22s %22s\n' size fps frames "window->first frame s" "process->first frame s"
for size in 1280x720 640x360; do
    TOP="$top" BIN="$bin" WORK="$work" \
        xvfb-run -a -s "-screen 0 ${size}x24" sh "$work/run" "$size" "$seconds" "$work/$size.txt"
    awk -v size="$size" '{v[$1] = $2} END {printf "%-10s %8s %10s %22s %22s\n", size, v["fps"], v["frames"], v["window_to_first_frame_s"], v["first_frame_s"]}' "$work/$size.txt"
done
