#!/bin/sh
# The whole show as a viewer sees it: started from the setup dialog, it plays
# the tune to its end and exits 0 by itself when track "e" turns negative,
# with no ERROR line and no uniform that a shader lacks ("-> -1") in its log.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/run" <<'INNER'
#!/bin/sh
. "$SOURCE_DIR/tests/demo/dialog_driver.sh"
cd "$BIN_DIR"
./kelmiraput > "$1/show.log" 2>&1 &
pid=$!
start_show || { kill $pid; exit 1; }
waited=0
# The tune is about two minutes long; give it three.
while kill -0 $pid 2>/dev/null && [ $waited -lt 1800 ]; do sleep 0.1; waited=$((waited + 1)); done
if kill -0 $pid 2>/dev/null; then echo "still running after 180 s"; kill $pid; exit 1; fi
wait $pid
code=$?
echo "exit $code after $((waited / 10)) s"
failed=0
[ $code -eq 0 ] || failed=1
if grep -E '^ERROR|-> -1$' "$1/show.log"; then failed=1; fi
[ $failed -eq 0 ] || tail -n 20 "$1/show.log"
exit $failed
INNER
xvfb-run -a -s "-screen 0 1280x720x24 -noreset" sh "$work/run" "$work"
