#!/bin/sh
# A GL trace of real frames of the show: after the first frame no GL object is
# created, no uniform location is queried and no glUseProgram repeats the
# current program; every frame clears the window and the five targets, draws
# two or three particle clouds and five fullscreen passes, and binds the
# framebuffers in the pass chain's order (tests/demo/check_frame_trace.py).
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$BIN_DIR/data" "$work/data"
# End the show by itself a few seconds of music in.
printf '0 0 hold\n144 -1 hold\n' > "$work/e.txt"
"$BIN_DIR/tarnvel" track compile "$work/e.txt" "$work/data/science/sync_e.track" || exit 1

cat > "$work/run" <<'INNER'
#!/bin/sh
. "$SOURCE_DIR/tests/demo/dialog_driver.sh"
apitrace trace -o show.trace "$BIN_DIR/kelmiraput" > show.log 2>&1 &
pid=$!
start_show || { kill $pid; exit 1; }
waited=0
while kill -0 $pid 2>/dev/null && [ $waited -lt 600 ]; do sleep 0.2; waited=$((waited + 1)); done
if kill -0 $pid 2>/dev/null; then echo "still running after 120 s"; kill $pid; exit 1; fi
wait $pid || { echo "show exited with $?"; tail -n 20 show.log; exit 1; }
apitrace dump --color=never show.trace > show.dump 2>/dev/null
python3 "$SOURCE_DIR/tests/demo/check_frame_trace.py" show.dump 3
INNER
cd "$work"
xvfb-run -a -s "-screen 0 1280x720x24" sh "$work/run"
