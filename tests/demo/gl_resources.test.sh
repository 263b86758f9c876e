#!/bin/sh
# A GL trace of a short run of the real show, from its setup dialog to its own
# end: every texture, buffer, shader, program and vertex array it creates is
# deleted while its context is current, except the six framebuffers with
# their colour textures and depth renderbuffers, which live for the whole run
# (tests/demo/gl_resources.py).
. "$SOURCE_DIR/tests/demo/traced_show.sh"
# The show ends by itself four seconds of music in.
traced_show 96 640x360 python3 "$SOURCE_DIR/tests/demo/gl_resources.py"
