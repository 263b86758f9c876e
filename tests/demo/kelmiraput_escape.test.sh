#!/bin/sh
# The real executable on its own 1280x720 virtual display: Enter in the setup
# dialog starts the show, its window opens at 1280x720, frames run, and Escape
# pressed in the window ends it with code 0.
set -u
cd "$BIN_DIR"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

cat > "$log.run" <<'INNER'
#!/bin/sh
. "$SOURCE_DIR/tests/demo/dialog_driver.sh"
./kelmiraput > "$1" 2>&1 &
pid=$!
start_show || { kill $pid; exit 1; }
win=""
for i in $(seq 1 300); do
    win=$(xdotool search --name '^Tarnvel$' 2>/dev/null | head -n 1)
    [ -n "$win" ] && break
    sleep 0.1
done
if [ -z "$win" ]; then echo "no window titled Tarnvel"; kill $pid; exit 1; fi
first_frame "$1" $pid || { echo "no frame began"; kill $pid 2>/dev/null; exit 1; }
geometry=$(xdotool getwindowgeometry "$win" | grep Geometry | awk '{print $2}')
echo "geometry $geometry"
kill -0 $pid || { echo "exited before Escape"; exit 1; }
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key Escape
wait $pid
code=$?
echo "exit $code"
[ "$geometry" = "1280x720" ] && [ $code -eq 0 ]
INNER
chmod +x "$log.run"
xvfb-run -a -s "-screen 0 1280x720x24 -noreset" "$log.run" "$log"
result=$?
rm -f "$log.run"
echo "--- log ---"; head -n 20 "$log"
exit $result
