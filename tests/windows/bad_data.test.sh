#!/bin/sh
# The Windows show under Wine on data copies with a missing image, shader or
# tune: the same log lines and the same ending as on Linux (the table and
# its checks are tests/demo/bad_data.py's), but for how an uncaught
# exception ends a Windows program: the C run-time's abort(), exit code 3.
# The screen is the show's default fullscreen size: Wine on a bare X server
# cannot switch modes, and a fullscreen window it failed to switch for can
# end in an X error when it is destroyed.
set -u
. "$SOURCE_DIR/tests/windows/windows_driver.sh"
require_windows_build
show=$(mktemp)
trap 'rm -f "$show"' EXIT
printf '#!/bin/sh\nexec wine "%s"\n' "$WIN_BIN_DIR/kelmiraput.exe" > "$show"
chmod +x "$show"
BAD_DATA_SHOW=$show BAD_DATA_ABORT_CODE=3 SDL_AUDIODRIVER=dummy \
BAD_DATA_CASE="missing image,missing shader,missing tune" \
    xvfb-run -a -s "-screen 0 1280x720x24 -noreset" \
    python3 "$SOURCE_DIR/tests/demo/bad_data.py" "$BIN_DIR" "$SOURCE_DIR/tests/windows/windows_driver.sh"
