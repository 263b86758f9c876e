#!/bin/sh
# A GL trace of a short run of the real show, from its setup dialog to its
# end: every texture, buffer, shader, program and vertex array it creates is
# deleted while its context is current, except the six framebuffers with
# their colour textures and depth renderbuffers, which live for the whole run
# (tests/demo/gl_resources.py). The run ends the way a viewer ends it, by
# the close box, a second after its first frame: however long the scene took
# to build, frames have been drawn.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/run" <<'INNER'
. "$SOURCE_DIR/tests/demo/dialog_driver.sh"
cd "$BIN_DIR"
apitrace trace -o "$1/show.trace" ./kelmiraput > "$1/show.log" 2>&1 &
pid=$!
start_show || { kill $pid; exit 1; }
first_frame "$1/show.log" $pid || { echo "no frame was drawn"; kill $pid 2>/dev/null; tail -n 20 "$1/show.log"; exit 1; }
sleep 1
close_box "$(show_window 5)"
waited=0
while kill -0 $pid 2>/dev/null && [ $waited -lt 600 ]; do sleep 0.2; waited=$((waited + 1)); done
if kill -0 $pid 2>/dev/null; then echo "still running 120 s after the close box"; kill $pid; exit 1; fi
wait $pid || { echo "show exited with $?"; tail -n 20 "$1/show.log"; exit 1; }
apitrace dump --color=never "$1/show.trace" > "$1/show.dump" 2>/dev/null
python3 "$SOURCE_DIR/tests/demo/gl_resources.py" "$1/show.dump"
INNER
xvfb-run -a -s "-screen 0 640x360x24 -noreset" sh "$work/run" "$work"
