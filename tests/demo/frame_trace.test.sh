#!/bin/sh
# A GL trace of real frames of the show: after the first frame no GL object is
# created, no uniform location is queried and no glUseProgram repeats the
# current program; every frame clears the window and the five targets, draws
# two or three particle clouds and five fullscreen passes, and binds the
# framebuffers in the pass chain's order (tests/demo/check_frame_trace.py).
# The frames are the show's own frame loop as the capture tool drives it, on
# the placed music clock: rows 0 to 11 at 24 frames a second are twelve
# frames however slowly the machine renders them.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$BIN_DIR"
apitrace trace -o "$work/show.trace" ./kelmiraput-capture --size 640x360 --fps 24 --until 12 \
    --frames "$work/frames" > "$work/capture.log" 2>&1 \
    || { echo "the capture failed"; tail -n 20 "$work/capture.log"; exit 1; }
[ "$(ls "$work/frames" | wc -l)" -eq 12 ] || { echo "expected 12 frames, got $(ls "$work/frames" | wc -l)"; exit 1; }
apitrace dump --color=never "$work/show.trace" > "$work/show.dump" 2>/dev/null
python3 "$SOURCE_DIR/tests/demo/check_frame_trace.py" "$work/show.dump" 11
