#!/bin/sh
# The Windows package, unpacked into a folder whose path has a space and a
# non-ASCII letter and started from another working directory, finds its
# data\ beside the .exe and reaches its first frame; Escape ends it with 0.
set -u
. "$SOURCE_DIR/tests/windows/windows_driver.sh"
require_windows_build
zip=$(ls "$WIN_BIN_DIR"/../kelmiraput-*-win64.zip 2>/dev/null | head -n 1)
[ -n "$zip" ] || { echo "FAIL: no kelmiraput-*-win64.zip in $WIN_BIN_DIR/.."; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
place="$work/Kelmiraput demo/Näyttö"
mkdir -p "$place" "$work/elsewhere"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$place" || exit 1
exe=$(ls "$place"/*/kelmiraput.exe)
echo "unpacked $(basename "$zip") into $place"
ls "$(dirname "$exe")"
[ ! -e "$work/elsewhere/data" ] || exit 1

cat > "$work/run" <<'INNER'
#!/bin/sh
. "$SOURCE_DIR/tests/windows/windows_driver.sh"
cd "$WORK/elsewhere"
SDL_AUDIODRIVER=dummy wine "$EXE" > show.log 2>&1 &
pid=$!
reached=no
if start_show && show=$(show_window) && first_frame show.log $pid; then
    reached=yes
    xdotool windowfocus --sync "$show" 2>/dev/null || true
    xdotool key Escape
else
    kill $pid 2>/dev/null
fi
wait $pid
code=$?
echo "first frame: $reached, exit $code"
[ $reached = yes ] && [ $code -eq 0 ] || { tail -n 10 show.log; exit 1; }
INNER
WORK=$work EXE=$exe xvfb-run -a -s "-screen 0 1280x720x24 -noreset" sh "$work/run"
