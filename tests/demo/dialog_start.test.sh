#!/bin/sh
# "Demo" starts the show. On a 1920x1080 screen, which offers no 1280 x 720
# mode, the dialog lists and selects the record's 1280 x 720 all the same. Enter
# alone gives a fullscreen show; Tab to Fullscreen, Space to uncheck it and
# Enter give a 1280x720 window. The dialog is gone once the show is up, and
# Escape in the show still ends it with 0.
set -u
cd "$BIN_DIR"

cat > "${TMPDIR:-/tmp}/dialog_start.$$.run" <<'INNER'
#!/bin/sh
. "$SOURCE_DIR/tests/demo/dialog_driver.sh"
failed=0
run_case() { # name, expected "WxH override-redirect" (a shell pattern), keys...
    name=$1 expected=$2
    shift 2
    out=$(mktemp)
    ./kelmiraput > "$out" 2>&1 &
    pid=$!
    dialog_keys "$@" || { kill $pid; failed=1; return; }
    show=$(show_window)
    if [ -z "$show" ]; then echo "$name: no Tarnvel window"; kill $pid; cat "$out"; failed=1; return; fi
    sleep 1
    info=$(xwininfo -id "$show")
    size="$(echo "$info" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')"
    override="$(echo "$info" | awk '/Override Redirect State:/ {print $4}')"
    leftover=$(xdotool search --name '^Kelmiraput \[X\]$' 2>/dev/null | head -n 1)
    xdotool windowfocus --sync "$show" 2>/dev/null || true
    xdotool key Escape
    wait $pid
    code=$?
    got="$size $override"
    echo "$name: window $got (fullscreen windows are override-redirect here), exit $code${leftover:+, dialog still open}"
    case "$got" in $expected) ok=1 ;; *) ok=0 ;; esac
    if [ $ok -ne 1 ] || [ $code -ne 0 ] || [ -n "$leftover" ]; then
        head -n 20 "$out"
        failed=1
    fi
    rm -f "$out"
}
# The size of a fullscreen window is the window's business (the closest mode).
run_case "Enter" "*x* yes" Return
run_case "Fullscreen unchecked, Enter" "1280x720 no" Tab Tab Tab space Return
exit $failed
INNER
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" sh "${TMPDIR:-/tmp}/dialog_start.$$.run"
result=$?
rm -f "${TMPDIR:-/tmp}/dialog_start.$$.run"
exit $result
