#!/bin/sh
# The real studio on a copy of the project, in a 1280x720 window, watched
# through its --status-file: a picture that does not decode at start is
# drawn as a stand-in with its error under the author's file name and loads
# once fixed; a picture saved in two steps (100 bytes, the rest a second
# later) leaves the studio running with the error until the rest arrives; a
# reloaded picture does not build the scene again; with one key selected the
# Key panel's fields fit it and the timeline shows many lanes.
set -u
[ -n "${DISPLAY:-}" ] || command -v xvfb-run > /dev/null || { echo "no display"; exit 77; }
command -v xdotool > /dev/null || { echo "no xdotool"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$SOURCE_DIR/tests/tools/studio/studio_helpers.sh"
copy_project "$work/project"
mkdir -p "$work/good"
img=$work/project/data/img
cp "$img/zo-cred.png" "$img/splasha.png" "$work/good/"
head -c 100 "$work/good/zo-cred.png" > "$img/zo-cred.png"

cat > "$work/run" <<'INNER'
#!/bin/sh
work=$1
project=$work/project
img=$project/data/img
status=$work/status
SDL_AUDIODRIVER=dummy "$BIN_DIR/kelmiraput-studio" --project "$project" --runtime-data "$work/runtime" \
    --size 1280x720 --preview quarter --preroll 0.25 --row 8 --status-file "$status" > "$work/log" 2>&1 &
pid=$!

fail() { echo "FAIL: $*"; echo "--- status ---"; grep -v '^uniform' "$status" 2>/dev/null; echo "--- log ---"; grep -v '^DEBUG' "$work/log" | tail -n 10; kill $pid 2>/dev/null; exit 1; }
. "$SOURCE_DIR/tests/tools/studio/studio_helpers.sh"
# Waits for the frame that follows input just sent (the studio draws only
# when something changed).
next_frame() {
    f0=$(field frame); f0=${f0:-0}
    until_ok 60 sh -c "[ \"\$(awk '\$1 == \"frame\" { print \$2 }' '$status')\" -gt $f0 ]" || fail "no new frame"
}
has_error() { grep -q "^file_error $1 $1 " "$status"; }

# A bad picture at start: the studio runs, and names the author's file.
until_ok 120 sh -c "[ -s '$status' ] && grep -q '^prerolling 0' '$status'" || fail "the studio did not start with a bad picture"
has_error data/img/zo-cred.png || fail "no error for the bad data/img/zo-cred.png"
grep "^file_error" "$status" | grep -q "$work/runtime" && fail "the error names the runtime copy"
builds=$(field scene_builds)
echo "bad picture at start: $(grep '^file_error ' "$status" | cut -d' ' -f3-)"

cp "$work/good/zo-cred.png" "$img/zo-cred.png"
until_ok 30 sh -c "grep -q '^file_errors 0' '$status'" || fail "the fixed picture did not load"
grep -q "reloaded data/img/zo-cred.png" "$work/log" || fail "no note that data/img/zo-cred.png loaded"

# Saved in two steps: the first 100 bytes, the rest a second later.
head -c 100 "$work/good/splasha.png" > "$img/splasha.png"
until_ok 30 has_error data/img/splasha.png || fail "the half-written picture was not reported"
sleep 1
cp "$work/good/splasha.png" "$img/splasha.png"
until_ok 30 sh -c "grep -q '^file_errors 0' '$status'" || fail "the whole picture did not load"
[ "$(field scene_builds)" = "$builds" ] || fail "a picture's reload built the scene again ($builds, now $(field scene_builds))"
echo "two-step save: reported, then reloaded; scene built $builds time(s)"

# At 1280x720: many lanes show, and a selected key's fields fit the Key panel.
lanes=$(awk '$1 == "lane" { n++ } END { print n + 0 }' "$status")
[ "$lanes" -ge 10 ] || fail "the timeline shows $lanes lanes"
win=$(xdotool search --name '^Kelmiraput Studio$' | head -n 1)
[ -n "$win" ] || fail "no window titled Kelmiraput Studio"
x=$(awk '$1 == "cursor_x" { print int($2 + 0.5) }' "$status")
y=$(awk '$1 == "lane" && $6 - $4 > 15 { print int(($4 + $6) / 2); exit }' "$status")
xdotool mousemove --window "$win" "$x" "$y"; next_frame
selected=""
for attempt in 1 2 3; do
    xdotool mousedown 1; next_frame; xdotool mouseup 1; next_frame
    xdotool mousedown 1; next_frame; xdotool mouseup 1; next_frame
    if until_ok 3 sh -c "grep -q '^selected_key ' '$status'"; then selected=1; break; fi
    sleep 1
done
[ -n "$selected" ] || fail "no key could be selected"
# The frame that lists the selected key drew the Key panel with it.
[ "$(field inspector_overflow)" = "0.0" ] || fail "the Key panel's fields reach $(field inspector_overflow) px past its edge"
echo "1280x720: $lanes lanes shown; the selected key's fields fit the Key panel"
kill $pid; wait $pid 2>/dev/null
exit 0
INNER
chmod +x "$work/run"
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$work/run" "$work"
