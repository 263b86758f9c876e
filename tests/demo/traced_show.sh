# Sourced by the script tests that check a GL trace of the real show.
# traced_show END_ROW SCREEN CHECK...: runs the show from its setup dialog on
# a data folder whose track "e" turns negative at END_ROW, under apitrace
# on a private virtual display of SCREEN (WxH), then runs CHECK with the
# trace's dump (show.dump) appended. Returns CHECK's status.
traced_show() {
    end_row=$1 screen=$2
    shift 2
    work=$(mktemp -d)
    . "$SOURCE_DIR/tests/demo/data_folder.sh"
    data_folder "$work"
    printf '0 0 hold\n%s -1 hold\n' "$end_row" > "$work/e.txt"
    "$BIN_DIR/tarnvel" track compile "$work/e.txt" "$work/data/science/sync_e.track" || return 1

    cat > "$work/run" <<'INNER'
. "$SOURCE_DIR/tests/demo/dialog_driver.sh"
apitrace trace -o show.trace "$BIN_DIR/kelmiraput" > show.log 2>&1 &
pid=$!
start_show || { kill $pid; exit 1; }
waited=0
while kill -0 $pid 2>/dev/null && [ $waited -lt 600 ]; do sleep 0.2; waited=$((waited + 1)); done
if kill -0 $pid 2>/dev/null; then echo "still running after 120 s"; kill $pid; exit 1; fi
wait $pid || { echo "show exited with $?"; tail -n 20 show.log; exit 1; }
apitrace dump --color=never show.trace > show.dump 2>/dev/null
"$@" show.dump
INNER
    (cd "$work" && xvfb-run -a -s "-screen 0 ${screen}x24 -noreset" sh "$work/run" "$@")
    status=$?
    rm -rf "$work"
    return $status
}
