#!/bin/sh
# The real studio playing in real time on SDL's silent driver, watched
# through its --status-file: at half speed ('[') it plays half as many rows a
# second as at full speed, at a quarter ('[' again, muted with '\') a
# quarter, and ']' twice is full speed again. Runs alone (its verdict hangs on
# the wall clock): see tests/CMakeLists.txt.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$SOURCE_DIR/tests/tools/studio/studio_helpers.sh"
copy_project "$work/project"

cat > "$work/run" <<'INNER'
#!/bin/sh
work=$1
status=$work/status
touch "$status"
SDL_AUDIODRIVER=dummy "$BIN_DIR/kelmiraput-studio" --project "$work/project" --runtime-data "$work/runtime" \
    --size 640x400 --preview quarter --preroll 0.25 --loop 0-2000 --status-file "$status" > "$work/log" 2>&1 &
pid=$!
fail() { echo "FAIL: $*"; grep -v '^uniform\|^lane\|^camera\|^marker' "$status"; kill $pid 2>/dev/null; exit 1; }
. "$SOURCE_DIR/tests/tools/studio/studio_helpers.sh"
playing() { grep -q '^paused 0' "$status" && grep -q '^prerolling 0' "$status"; }
# Rows a second over three seconds of playing (row and wall time from the
# same status write).
rate() {
    set -- $(awk '$1 == "time" { t = $2 } $1 == "row" { r = $2 } END { print t, r }' "$status")
    t1=$1; r1=$2
    sleep 3
    set -- $(awk '$1 == "time" { t = $2 } $1 == "row" { r = $2 } END { print t, r }' "$status")
    awk -v t1="$t1" -v r1="$r1" -v t2="$1" -v r2="$2" 'BEGIN { printf "%.2f", (r2 - r1) / (t2 - t1) }'
}
within() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'; }

until_ok 120 playing || fail "the studio did not start playing"
win=$(xdotool search --name '^Kelmiraput Studio$' | head -n 1)
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 1
full=$(rate)
echo "full speed: $full rows a second"
within "$full" 20 28 || fail "full speed plays $full rows a second, not about 24"

xdotool key bracketleft
until_ok 30 sh -c "grep -q '^speed 0.5 pitched' '$status'" || fail "'[' did not halve the speed"
sleep 0.5
half=$(rate)
echo "half speed: $half rows a second"
within "$half" "$(awk -v f="$full" 'BEGIN { print f * 0.42 }')" "$(awk -v f="$full" 'BEGIN { print f * 0.58 }')" \
    || fail "half speed plays $half rows a second against $full at full speed"

xdotool key bracketleft backslash
until_ok 30 sh -c "grep -q '^speed 0.25 muted' '$status'" || fail "'[' and '\\' did not give a quarter speed, muted"
sleep 0.5
quarter=$(rate)
echo "quarter speed, muted: $quarter rows a second"
within "$quarter" "$(awk -v f="$full" 'BEGIN { print f * 0.19 }')" "$(awk -v f="$full" 'BEGIN { print f * 0.31 }')" \
    || fail "a quarter speed plays $quarter rows a second against $full at full speed"

xdotool key bracketright bracketright
until_ok 30 sh -c "grep -q '^speed 1 ' '$status'" || fail "']' twice did not give full speed"
sleep 0.5
again=$(rate)
echo "full speed again: $again rows a second"
within "$again" 20 28 || fail "full speed again plays $again rows a second"
xdotool key ctrl+q
wait $pid || fail "the studio did not end cleanly"
INNER
chmod +x "$work/run"
xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$work/run" "$work"
result=$?
echo "--- studio log (errors) ---"
grep -v '^DEBUG\|binded' "$work/log" | head -n 30
exit $result
