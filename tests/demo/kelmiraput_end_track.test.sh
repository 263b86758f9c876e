#!/bin/sh
# Track "e" ends the show. With "e" negative from row 0, the show starts
# (dialog, window, context, vertex array) and exits 0 without drawing a single
# frame: the GL trace holds no buffer swap of the frame loop. A control run
# with "e" at 0.0 swaps frames until Escape (pressed once its first frame has
# begun), so the trace check does see frames when there are any.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$SOURCE_DIR/tests/demo/data_folder.sh"
data_folder "$work"

cat > "$work/run" <<'INNER'
#!/bin/sh
. "$SOURCE_DIR/tests/demo/dialog_driver.sh"
T="$BIN_DIR/tarnvel"
failed=0

# run_show NAME ROW-VALUE: runs the show traced with "e" = one hold key at
# row 0; prints the exit code and the number of swaps into $NAME.result.
run_show() {
    printf '0 %s hold\n' "$2" > "$1.txt"
    "$T" track compile "$1.txt" data/science/sync_e.track || return 1
    apitrace trace -o "$1.trace" "$BIN_DIR/kelmiraput" > "$1.log" 2>&1 &
    pid=$!
    start_show || { kill $pid; return 1; }
    if [ "$2" = "0" ]; then
        show=$(show_window) || { echo "$1: no Tarnvel window"; kill $pid; return 1; }
        first_frame "$1.log" $pid || { echo "$1: no frame began"; kill $pid 2>/dev/null; return 1; }
        xdotool windowfocus --sync "$show" 2>/dev/null || true
        xdotool key Escape
    fi
    waited=0
    while kill -0 $pid 2>/dev/null && [ $waited -lt 600 ]; do sleep 0.2; waited=$((waited + 1)); done
    if kill -0 $pid 2>/dev/null; then echo "$1: still running after 120 s"; kill $pid; return 1; fi
    wait $pid
    code=$?
    apitrace dump "$1.trace" > "$1.dump" 2>/dev/null
    # GLFW clears and swaps a new window once by itself; the show's frames
    # are the swaps after main binds its vertex array, just before the loop.
    swaps=$(awk '/ glBindVertexArray\(/ {bound = 1} bound && / glXSwapBuffers\(/ {n++} END {print n + 0}' "$1.dump")
    bound=$(grep -c ' glBindVertexArray(' "$1.dump")
    echo "$1: exit $code, $swaps swaps after $bound vertex array bindings"
    echo "$code $swaps $bound" > "$1.result"
}

run_show negative -1
read code swaps bound < negative.result || code=x
if [ "$code" != 0 ] || [ "$swaps" != 0 ] || [ "${bound:-0}" -eq 0 ]; then
    echo "FAIL: with e < 0 from row 0 the show must get to its loop, then exit 0 without a frame"
    head -n 20 negative.log
    failed=1
fi

run_show control 0
read code swaps bound < control.result || code=x
if [ "$code" != 0 ] || [ "${swaps:-0}" -eq 0 ]; then
    echo "FAIL: with e = 0 the show must swap frames until Escape"
    head -n 20 control.log
    failed=1
fi
exit $failed
INNER
cd "$work"
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" sh "$work/run"
