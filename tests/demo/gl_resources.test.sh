#!/bin/sh
# A GL trace of a short run of the real show, from its setup dialog to its own
# end: every texture, buffer, shader, program and vertex array it creates is
# deleted while its context is current, except the six framebuffers with
# their colour textures and depth renderbuffers, which live for the whole run
# (tests/demo/gl_resources.py).
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$BIN_DIR/data" "$work/data"
# End the show by itself four seconds of music in.
printf '0 0 hold\n96 -1 hold\n' > "$work/e.txt"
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
python3 "$SOURCE_DIR/tests/demo/gl_resources.py" show.dump
INNER
cd "$work"
xvfb-run -a -s "-screen 0 640x360x24" sh "$work/run"
