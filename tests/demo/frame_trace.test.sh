#!/bin/sh
# A GL trace of real frames of the show: after the first frame no GL object is
# created, no uniform location is queried and no glUseProgram repeats the
# current program; every frame clears the window and the five targets, draws
# two or three particle clouds and five fullscreen passes, and binds the
# framebuffers in the pass chain's order (tests/demo/check_frame_trace.py).
. "$SOURCE_DIR/tests/demo/traced_show.sh"
# The show ends by itself six seconds of music in; at least three frames
# after the first are checked.
traced_show 144 1280x720 python3 "$SOURCE_DIR/tests/demo/check_frame_trace.py"
