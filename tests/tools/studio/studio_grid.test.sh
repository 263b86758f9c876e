#!/bin/sh
# The row grid in the real studio, in a virtual display, driven by key
# presses (xdotool) and watched through its --status-file: G gives the grid
# the keyboard, Right walks its cursor to the logoConst column, a value typed
# there with Enter reaches the dirblur pass's uniform (the picture), Down
# moves the music a row, and Ctrl+Z takes the typed key back (one undo step
# shared with the timeline); Alt+arrows move the panels' borders, a click on
# a cell gives the grid the keyboard back, and the next start keeps the
# panels' sizes. Paused throughout: nothing here waits on the
# music's clock. Works on a copy of the project and a runtime folder of its own.
set -u
command -v xdotool > /dev/null || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$SOURCE_DIR/tests/tools/studio/studio_helpers.sh"
copy_project "$work/project"

cat > "$work/run" <<'INNER'
#!/bin/sh
work=$1
status=$work/status
SDL_AUDIODRIVER=dummy "$BIN_DIR/kelmiraput-studio" --project "$work/project" --runtime-data "$work/runtime" \
    --size 1280x720 --preview quarter --preroll 0.25 --row 8 --status-file "$status" > "$work/log" 2>&1 &
pid=$!

fail() { echo "FAIL: $*"; echo "--- status ---"; grep -v '^uniform\|^lane' "$status" 2>/dev/null; kill $pid 2>/dev/null; exit 1; }
. "$SOURCE_DIR/tests/tools/studio/studio_helpers.sh"
grid() { awk -v n="$1" '$1 == "grid" { print $n; exit }' "$status" 2>/dev/null; }
uniform() { awk -v p="$1" -v n="$2" '$1 == "uniform" && $2 == p && $3 == n { print $4; exit }' "$status"; }
settled_at() { grep -q '^prerolling 0' "$status" && awk -v r="$1" '$1 == "row" { d = $2 - r; ok = d > -0.01 && d < 0.01 } END { exit !ok }' "$status"; }
logo_is() { grep -q '^prerolling 0' "$status" && awk -v v="$1" '$1 == "uniform" && $2 == "dirblur" && $3 == "logoConst" { d = $4 - v; ok = d > -0.00001 && d < 0.00001 } END { exit !ok }' "$status"; }

until_ok 120 sh -c "[ -s '$status' ] && grep -q '^grid ' '$status'" || fail "the studio showed no grid"
until_ok 60 settled_at 8 || fail "the studio did not settle at row 8"
win=$(xdotool search --name '^Kelmiraput Studio$' | head -n 1)
[ -n "$win" ] || fail "no window titled Kelmiraput Studio"
xdotool windowfocus --sync "$win" 2>/dev/null || true

xdotool key g
until_ok 30 sh -c "awk '\$1 == \"grid\" && \$4 == 1 { ok = 1 } END { exit !ok }' '$status'" || fail "G did not give the grid the keyboard"
[ "$(grid 2)" = 8 ] || fail "the grid's cursor is not at the music's row 8 (at $(grid 2))"

steps=0
while [ "$(grid 3)" != logoConst ]; do
    steps=$((steps + 1))
    [ $steps -le 40 ] || fail "Right never reached the logoConst column (at $(grid 3))"
    track=$(grid 3)
    xdotool key Right
    until_ok 10 sh -c "[ \"\$(awk '\$1 == \"grid\" { print \$3; exit }' '$status')\" != '$track' ]" || fail "Right did not move the cursor"
done
before=$(uniform dirblur logoConst)
echo "logoConst column after $steps presses of Right; logoConst at row 8: $before"

# A value that the track does not hold there: typed, then Enter.
xdotool key 0 period 6 2 5
until_ok 10 sh -c "[ \"\$(awk '\$1 == \"grid\" { print \$5; exit }' '$status')\" = 0.625 ]" || fail "the typed text is not in the grid ($(grid 5))"
xdotool key Return
until_ok 30 logo_is 0.625 || fail "the typed value did not reach the pass (logoConst $(uniform dirblur logoConst))"
[ "$(field unsaved)" = 1 ] || fail "the typed key is not an unsaved edit"
echo "typed 0.625: dirblur logoConst $(uniform dirblur logoConst)"

# Down: the music one row on, the key's value still drawn.
xdotool key Down
until_ok 60 settled_at 9 || fail "Down did not move the music to row 9 (row $(field row))"
[ "$(grid 2)" = 9 ] || fail "the grid's cursor is not at row 9"

# Ctrl+Z: the typed key goes; the music back at 8 draws what it did before.
xdotool key ctrl+z
xdotool key Up
until_ok 60 settled_at 8 || fail "Up did not move the music back to row 8"
until_ok 30 logo_is "$before" || fail "Ctrl+Z did not take the typed key back (logoConst $(uniform dirblur logoConst))"
echo "after Ctrl+Z at row 8: logoConst $(uniform dirblur logoConst)"

# A typed text that is no number is refused, and kept.
xdotool key period period Return
sleep 0.5
until_ok 10 sh -c "[ \"\$(awk '\$1 == \"grid\" { print \$5; exit }' '$status')\" = .. ]" || fail "the bad text was not kept"
grep -q 'is not a number' "$work/log" || fail "no message for a text that is no number"
[ "$(field unsaved)" = 0 ] || fail "a bad text changed the track"

# Alt+arrows move the panels' borders a step (the grid's keyboard lets them
# pass): the grid wider, the timeline's strip taller, the Key panel wider.
panel() { awk -v n="$1" '$1 == "grid_panel" { print $n; exit }' "$status" 2>/dev/null; }
layout() { awk -v n="$1" '$1 == "layout" { print $n; exit }' "$status" 2>/dev/null; }
x0=$(panel 2); y0=$(panel 3); w0=$(panel 4); key0=$(layout 3)
[ -n "$x0" ] && [ -n "$key0" ] || fail "no grid_panel or layout line"
xdotool key alt+Left
until_ok 10 sh -c "[ \"\$(awk '\$1 == \"grid_panel\" { print \$2 }' '$status')\" != '$x0' ]" || fail "Alt+Left did not move the grid's border"
xdotool key alt+Up alt+shift+Left
until_ok 10 sh -c "[ \"\$(awk '\$1 == \"layout\" { print \$3 }' '$status')\" != '$key0' ]" || fail "Alt+Shift+Left did not move the Key panel's border"
awk -v x="$x0" -v y="$y0" -v w="$w0" -v k="$key0" '
    $1 == "grid_panel" { ok += ($2 == x - 40) + ($3 == y - 40) + ($4 == w + 40) }
    $1 == "layout" { ok += ($3 == k + 40) }
    END { exit ok != 4 }' "$status" || fail "the borders did not move a step each (from $x0 $y0 $w0 $key0 to $(grep -E '^(grid_panel|layout)' "$status" | tr '\n' ' '))"
[ "$(grid 4)" = 1 ] && [ "$(grid 2)" = 8 ] || fail "Alt+arrows moved the grid's cursor or took its keyboard"
moved=$(grep -E '^(grid_panel|layout)' "$status")

# Escape drops the kept text, then gives the keyboard back; a click on a cell
# low in the grid takes it again and puts the cursor there.
xdotool key Escape
until_ok 10 sh -c "[ \"\$(awk '\$1 == \"grid\" { print \$5 }' '$status')\" = - ]" || fail "Escape did not drop the typed text"
xdotool key Escape
until_ok 10 sh -c "[ \"\$(awk '\$1 == \"grid\" { print \$4 }' '$status')\" = 0 ]" || fail "Escape did not take the grid's keyboard"
xdotool mousemove --window "$win" $(awk '$1 == "grid_panel" { print int($2 + $4 / 2), int($3 + $5 - 40) }' "$status")
sleep 0.3
xdotool click 1
until_ok 10 sh -c "[ \"\$(awk '\$1 == \"grid\" { print \$4 }' '$status')\" = 1 ]" || fail "a click on a cell did not give the grid the keyboard"
[ "$(grid 2)" -gt 8 ] || fail "the click did not put the cursor on a lower row (row $(grid 2))"
xdotool mousemove --window "$win" 5 5
echo "borders moved by keys: $(echo $moved)"

xdotool key ctrl+q
wait $pid

# The sizes as the keys left them, at the next start.
rm -f "$status"
SDL_AUDIODRIVER=dummy "$BIN_DIR/kelmiraput-studio" --project "$work/project" --runtime-data "$work/runtime" \
    --size 1280x720 --preview quarter --preroll 0.25 --row 8 --status-file "$status" > "$work/log2" 2>&1 &
pid=$!
until_ok 120 sh -c "[ -s '$status' ] && grep -q '^prerolling 0' '$status'" || fail "the studio did not start again"
until_ok 10 sh -c "[ \"\$(grep -E '^(grid_panel|layout)' '$status')\" = '$moved' ]" || fail "the panels' sizes were not kept ($(grep -E '^(grid_panel|layout)' "$status" | tr '\n' ' '))"
kill $pid
wait $pid
INNER
chmod +x "$work/run"
xvfb-run -a -s "-screen 0 1280x720x24 -noreset" "$work/run" "$work"
result=$?
echo "--- studio log (errors) ---"
grep -v '^DEBUG' "$work/log" | head -n 20
exit $result
