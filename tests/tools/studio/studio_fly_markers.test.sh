#!/bin/sh
# The real studio in a virtual display, driven with xdotool and watched
# through its --status-file: F flies the camera from the tracks' pose, W held
# moves it, Ctrl+Enter writes the pose as keys on the camera tracks at the
# cursor row, and one Ctrl+Z takes all of them back; M adds a bookmark, which
# is in the project's markers file and, like the cursor row and the
# timeline's zoom, still there after a restart, where '.' steps onto it; a damaged view file is reported
# and the studio starts with the default view. Works on a copy of the
# project and a runtime folder of its own.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$SOURCE_DIR/tests/tools/studio/studio_helpers.sh"
copy_project "$work/project"

cat > "$work/run" <<'INNER'
#!/bin/sh
work=$1
project=$work/project
status=$work/status
start() {
    rm -f "$status"
    touch "$status"
    SDL_AUDIODRIVER=dummy "$BIN_DIR/kelmiraput-studio" --project "$project" --runtime-data "$work/runtime" \
        --size 960x600 --preview quarter --preroll 0.25 --status-file "$status" "$@" >> "$work/log" 2>&1 &
    pid=$!
}
fail() { echo "FAIL: $*"; echo "--- status ---"; grep -v '^uniform\|^lane' "$status" 2>/dev/null; kill $pid 2>/dev/null; exit 1; }
. "$SOURCE_DIR/tests/tools/studio/studio_helpers.sh"
focus() {
    win=$(xdotool search --name '^Kelmiraput Studio$' | head -n 1)
    [ -n "$win" ] || fail "no window titled Kelmiraput Studio"
    xdotool windowfocus --sync "$win" 2>/dev/null || true
}
settled_at() { grep -q '^prerolling 0' "$status" && awk -v r="$1" '$1 == "row" { d = $2 - r; ok = d < 0.01 && d > -0.01 } END { exit !ok }' "$status"; }
# The camera tracks at the cursor, then the flown pose, as one line each.
tracks() { awk '$1 == "camera_track" { printf "%s ", $3 } END { print "" }' "$status"; }
pose() { awk '$1 == "fly_pose" { print $2, $3, $4, $5, $6, $7 }' "$status"; }
same() { awk -v a="$1" -v b="$2" 'BEGIN { n = split(a, x, " "); split(b, y, " "); if (n != 6) exit 1;
    for (i = 1; i <= n; i++) { d = x[i] - y[i]; if (d > 0.001 || d < -0.001) exit 1 } }'; }

start --row 300
until_ok 120 settled_at 300 || fail "the studio did not open paused at row 300"
focus
before=$(tracks)
echo "camera tracks at row 300: $before"

# F: flying from the tracks' pose; W held moves it forward.
xdotool key f
until_ok 30 sh -c "grep -q '^fly 1' '$status'" || fail "F did not start flying"
same "$(pose)" "$before" || fail "the flight did not start from the tracks' pose ($(pose))"
xdotool keydown w; sleep 0.8; xdotool keyup w
moved() { ! same "$(pose)" "$before"; }
until_ok 30 moved || fail "holding W did not move the camera ($(pose))"
# Once the last held frames are drawn, the pose rests.
rests() { p1=$(pose); sleep 0.5; [ "$(pose)" = "$p1" ]; }
until_ok 30 rests || fail "the camera kept moving after W was let go"
flown=$(pose)
echo "flown to: $flown"

# Ctrl+Enter writes the pose on the six pose tracks at row 300.
xdotool key ctrl+Return
until_ok 30 sh -c "grep -q '^unsaved 6' '$status'" || fail "Ctrl+Enter did not write the camera's keys"
wrote() { same "$(tracks)" "$flown"; }
until_ok 30 wrote || fail "the camera tracks at row 300 ($(tracks)) are not the flown pose ($flown)"
# Leaving, the tracks drive the camera; one Ctrl+Z takes every key back.
xdotool key f
until_ok 30 sh -c "grep -q '^fly 0' '$status'" || fail "F did not end the flight"
xdotool key ctrl+z
until_ok 30 sh -c "grep -q '^unsaved 0' '$status'" || fail "one Ctrl+Z did not take the camera's keys back"
undone() { same "$(tracks)" "$before"; }
until_ok 30 undone || fail "after one undo the camera tracks are $(tracks), not $before"
echo "written and undone in one step: $(tracks)"

# M: a bookmark at the cursor, in the project's markers file at once.
xdotool key m
until_ok 30 sh -c "grep -q '^marker 300 bookmark bookmark 1\$' '$status'" || fail "M added no bookmark at row 300"
grep -q '^300 bookmark bookmark 1$' "$project/content/tracks/markers.list" || fail "the bookmark is not in the markers file"
# Ctrl+wheel over the lanes zooms the timeline; the zoom is kept too.
zoom() { awk '$1 == "axis" { print $3 }' "$status"; }
zoom0=$(zoom)
lane=$(awk '$1 == "lane" { print int($3 + 300), int(($4 + $6) / 2); exit }' "$status")
[ -n "$lane" ] || fail "no lanes on screen"
xdotool mousemove --window "$win" $lane keydown ctrl click 4 click 4 keyup ctrl
zoomed() { [ -n "$(zoom)" ] && [ "$(zoom)" != "$zoom0" ]; }
until_ok 30 zoomed || fail "Ctrl+wheel did not zoom the timeline"
sleep 0.5
zoom1=$(zoom)
xdotool key ctrl+q
wait $pid || fail "the studio did not end cleanly"

# The next start opens where this one was left (the cursor row, the zoom),
# with the bookmark; Home,
# then '.' twice: the section at 256, then the bookmark.
start
until_ok 120 settled_at 300 || fail "the restarted studio is not at row 300 (row $(field row))"
grep -q '^marker 300 bookmark bookmark 1$' "$status" || fail "the bookmark did not survive the restart"
kept() { [ "$(zoom)" = "$zoom1" ]; }
until_ok 30 kept || fail "the zoom was $zoom1 and is $(zoom) after the restart"
focus
xdotool key Home
until_ok 60 settled_at 0 || fail "Home did not go to row 0"
xdotool key period
until_ok 60 settled_at 256 || fail "'.' did not go to the next marker (row 256)"
xdotool key period
until_ok 60 settled_at 300 || fail "'.' did not go to the bookmark (row 300)"
# The markers file saved by another editor is read again.
echo "400 bookmark from an editor" >> "$project/content/tracks/markers.list"
until_ok 30 sh -c "grep -q '^marker 400 bookmark from an editor\$' '$status'" || fail "the markers file saved outside was not read again"
echo "after a restart: at row 300, zoom $zoom1 (from $zoom0), with the bookmark; '.' steps 0 -> 256 -> 300"
xdotool key ctrl+q
wait $pid || fail "the studio did not end cleanly"

# A damaged view file: said so, and the studio starts as with none.
view=$(ls "$work"/studio-view-*.txt 2>/dev/null | head -n 1)
[ -n "$view" ] || fail "no view file was kept"
printf 'garbage\0\377\n' > "$view"
start
until_ok 120 sh -c "grep -qs '^frame' '$status' && grep -q '^prerolling 0' '$status'" || fail "a damaged view file stopped the studio"
grep -q "view file .* is damaged" "$work/log" || fail "the damaged view file was not reported"
[ -f "$view.damaged" ] || fail "the damaged view file was not kept aside"
echo "damaged view: $(grep -o 'the studio.s view file.*' "$work/log" | head -n 1)"
xdotool key ctrl+q
wait $pid || fail "the studio did not end cleanly"
INNER
chmod +x "$work/run"
xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$work/run" "$work"
result=$?
echo "--- studio log (errors) ---"
grep -v '^DEBUG' "$work/log" | head -n 30
exit $result
