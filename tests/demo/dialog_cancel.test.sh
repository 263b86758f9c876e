#!/bin/sh
# Cancelling the setup dialog (Escape, the close box, or "RUV" reached with
# Tab and pressed with Enter) ends the process with -1 (status 255) before any
# window of the show exists: nothing on standard output, no "Tarnvel" window.
set -u
cd "$BIN_DIR"

cat > "${TMPDIR:-/tmp}/dialog_cancel.$$.run" <<'INNER'
#!/bin/sh
. "$SOURCE_DIR/tests/demo/dialog_driver.sh"
failed=0
for way in escape closebox ruv; do
    out=$(mktemp)
    ./kelmiraput > "$out" 2>&1 &
    pid=$!
    dialog=$(dialog_window)
    if [ -z "$dialog" ]; then echo "$way: no setup dialog"; kill $pid; failed=1; continue; fi
    case $way in
        escape) dialog_keys Escape ;;
        closebox) close_box "$dialog" ;;
        ruv) dialog_keys Tab Return ;;
    esac
    wait $pid
    code=$?
    shown=$(xdotool search --name '^Tarnvel$' 2>/dev/null | head -n 1)
    echo "$way: exit $code, $(wc -c < "$out") bytes of output${shown:+, a Tarnvel window}"
    if [ $code -ne 255 ] || [ -s "$out" ] || [ -n "$shown" ]; then
        cat "$out"
        failed=1
    fi
    rm -f "$out"
done
exit $failed
INNER
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" sh "${TMPDIR:-/tmp}/dialog_cancel.$$.run"
result=$?
rm -f "${TMPDIR:-/tmp}/dialog_cancel.$$.run"
exit $result
