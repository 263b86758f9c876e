#!/bin/sh
# The show on copies of its data folder with one thing broken each (a missing
# or undecodable image, shader, track, point cloud or tune): each case fails
# the way the show promises and no worse (tests/demo/bad_data.py has the
# table). One small virtual screen for all cases, run one after another.
set -u
xvfb-run -a -s "-screen 0 640x360x24 -noreset" \
    python3 "$SOURCE_DIR/tests/demo/bad_data.py" "$BIN_DIR" "$SOURCE_DIR/tests/demo/dialog_driver.sh"
