#!/bin/sh
# The real studio in a virtual display, driven by key presses and the mouse
# (xdotool), watched through its --status-file: Space pauses (the row and the
# heard position hold), Right moves one beat (8 rows), a key added and
# dragged in a lane reaches the pass's uniform in the next frames, Delete and
# Ctrl+Z tapped take it away and bring it back, Ctrl+S
# writes the track source, a shader saved with a syntax error is reported
# (file and line) while the previous program keeps drawing, and the fixed file
# draws again. Works on a copy of the project and a runtime folder of its own.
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
SDL_AUDIODRIVER=dummy "$BIN_DIR/kelmiraput-studio" --project "$project" --runtime-data "$work/runtime" \
    --size 960x600 --preview half --preroll 0.25 --loop 4-12 --render-out "$work/studio.mp4" \
    --status-file "$status" > "$work/log" 2>&1 &
pid=$!

fail() { echo "FAIL: $*"; echo "--- status ---"; cat "$status" 2>/dev/null | grep -v '^uniform\|^lane'; kill $pid 2>/dev/null; exit 1; }
. "$SOURCE_DIR/tests/tools/studio/studio_helpers.sh"
uniform() { awk -v p="$1" -v n="$2" '$1 == "uniform" && $2 == p && $3 == n { print $4; exit }' "$status"; }
# until SECONDS COMMAND...: retries the command until it succeeds.
frame_now() { field frame; }
# Waits until the studio has drawn two more frames than now (one: next_frame),
# or has nothing left to draw: paused and untouched it draws nothing, and
# its status, still written, says so ("idle 1") a moment later.
next_frames() {
    f0=$(frame_now); f0=${f0:-0}
    t0=$(field time); t0=${t0:-0}
    until_ok 60 awk -v f="$((f0 + ${1:-2}))" -v t="$t0" '$1 == "frame" { fr = $2 } $1 == "time" { tm = $2 }
        $1 == "idle" { idle = $2 } END { exit !(fr >= f || (idle == 1 && tm > t + 0.15)) }' "$status" \
        || fail "no new frames"
}
next_frame() {
    f0=$(frame_now); f0=${f0:-0}
    while [ "$(frame_now)" -lt $((f0 + 1)) ] 2>/dev/null; do sleep 0.01; done
}
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }

# It starts where the loop starts, and plays.
until_ok 120 sh -c "[ -s '$status' ] && grep -q '^prerolling 0' '$status'" || fail "the studio did not show a picture"
first=$(field row)
echo "first row shown: $first"
awk -v r="$first" 'BEGIN { exit !(r >= 3.99 && r < 12) }' || fail "the studio did not start at the loop's first row"
until_ok 60 sh -c "awk '\$1 == \"row\" && \$2 > 4.5 { ok = 1 } END { exit !ok }' '$status'" \
    || fail "the studio did not start playing"
win=$(xdotool search --name '^Kelmiraput Studio$' | head -n 1)
[ -n "$win" ] || fail "no window titled Kelmiraput Studio"
xdotool windowfocus --sync "$win" 2>/dev/null || true

# Space pauses: the row and the heard position hold.
xdotool key space
until_ok 60 sh -c "grep -q '^paused 1' '$status'" || fail "Space did not pause"
next_frames
sleep 0.3; next_frames
row1=$(field row); heard1=$(field seconds); frame1=$(frame_now)
sleep 1.5; next_frames
row2=$(field row); heard2=$(field seconds); frame2=$(frame_now)
echo "paused: row $row1 -> $row2, heard $heard1 -> $heard2, frames drawn in 1.5 s: $((frame2 - frame1))"
near "$row1" "$row2" 0.001 || fail "the row moved while paused"
near "$heard1" "$heard2" 0.0001 || fail "the heard position moved while paused"
# Paused and untouched, the same picture is not drawn again.
[ "$frame2" -eq "$frame1" ] || fail "paused and untouched, the studio drew $((frame2 - frame1)) frames in 1.5 s"

# Home, then Right: one beat on, still paused.
xdotool key Home
until_ok 60 sh -c "grep -q '^prerolling 0' '$status' && awk '\$1 == \"row\" && \$2 < 0.01 { ok = 1 } END { exit !ok }' '$status'" \
    || fail "Home did not go to row 0"
xdotool key Right
until_ok 60 sh -c "grep -q '^prerolling 0' '$status' && awk '\$1 == \"row\" && \$2 > 7.99 && \$2 < 8.01 { ok = 1 } END { exit !ok }' '$status'" \
    || fail "Right did not move to row 8"
next_frames
echo "after Right: row $(field row), paused $(field paused)"
[ "$(field paused)" = 1 ] || fail "Right started the music"

# A key at the cursor in the lane of logoConst, dragged up: the dirblur pass
# receives the new value.
before=$(uniform dirblur logoConst)
lane=""
for scroll in $(seq 1 40); do
    lane=$(awk '$1 == "lane" && $2 == "logoConst" && $6 - $4 > 20 { print int($3 + 10), int(($4 + $6) / 2); exit }' "$status")
    [ -n "$lane" ] && break
    any=$(awk '$1 == "lane" { print int($3 + 10), int(($4 + $6) / 2); exit }' "$status")
    [ -n "$any" ] || fail "no lanes on screen"
    xdotool mousemove --window "$win" $any click 5
    next_frames
done
[ -n "$lane" ] || fail "the logoConst lane never came into view"
x=$(awk '$1 == "cursor_x" { print int($2 + 0.5) }' "$status")
y=${lane#* }
echo "logoConst lane at y $y, cursor at x $x; logoConst before: $before"
xdotool mousemove --window "$win" "$x" "$y"; next_frames
# A double click: each press and release seen by a frame of its own. The
# display's timing is not ours to hold: a click that came out single is tried
# again after a pause (a second later it can't make a triple click).
added=""
for attempt in 1 2 3; do
    xdotool mousedown 1; next_frame; xdotool mouseup 1; next_frame
    xdotool mousedown 1; next_frame; xdotool mouseup 1; next_frames
    if until_ok 3 sh -c "grep -q '^selected_key logoConst 8 ' '$status'"; then added=1; break; fi
    sleep 1
done
[ -n "$added" ] || fail "the double click added no key at row 8"
key=$(awk '$1 == "selected_key" && $2 == "logoConst" { print int($4 + 0.5), int($5 + 0.5); exit }' "$status")
kx=${key% *}; ky=${key#* }
echo "new key drawn at $kx $ky"
xdotool mousemove --window "$win" "$kx" "$ky"; next_frames
xdotool mousedown 1; next_frames
xdotool mousemove --window "$win" "$kx" $((ky - 20)); next_frames
xdotool mouseup 1; next_frames
changed() { grep -q '^prerolling 0' "$status" && ! near "$before" "$(uniform dirblur logoConst)" 0.0001; }
until_ok 30 changed || fail "the pass did not receive the edited value"
received=$(uniform dirblur logoConst)
echo "logoConst after the drag: $received (key $(awk '$1 == "selected_key" { print $2, $3 }' "$status"))"

# Delete, then Ctrl+Z, each a quick tap (pressed and released between two
# frames): the key goes (the pass gets the value from before it) and comes
# back with its value.
xdotool key Delete
until_ok 30 sh -c "grep -q '^prerolling 0' '$status' && awk '\$1 == \"uniform\" && \$2 == \"dirblur\" && \$3 == \"logoConst\" { d = \$4 - ($before); ok = d < 0.0001 && d > -0.0001 } END { exit !ok }' '$status'" \
    || fail "Delete did not take the key away (logoConst $(uniform dirblur logoConst))"
xdotool key ctrl+z
until_ok 30 sh -c "grep -q '^prerolling 0' '$status' && awk '\$1 == \"uniform\" && \$2 == \"dirblur\" && \$3 == \"logoConst\" { d = \$4 - ($received); ok = d < 0.0001 && d > -0.0001 } END { exit !ok }' '$status'" \
    || fail "Ctrl+Z did not bring the key back (logoConst $(uniform dirblur logoConst))"
echo "Delete and Ctrl+Z taps: logoConst $before, then $(uniform dirblur logoConst) again"

# Ctrl+R renders the loop with the edit not yet saved; the MP4 is the one the
# capture tool makes from the saved tracks.
xdotool key ctrl+r
until_ok 600 sh -c "grep -q '^render done' '$status'" || { grep -v DEBUG "$work/log" | tail -5; fail "the render did not finish"; }

# Ctrl+S writes the track source.
xdotool key ctrl+s
until_ok 30 sh -c "grep -q '^unsaved 0' '$status'" || fail "Ctrl+S left unsaved tracks"
saved=$(awk '$1 == "8" && $3 == "hold" { print $2 }' "$project/content/tracks/logoConst.txt")
echo "saved: row 8 value $saved"
[ -n "$saved" ] && near "$saved" "$received" 0.000001 || fail "logoConst.txt does not hold the key at row 8 with the value the pass received"

mkdir "$work/saved" && ln -s "$work/runtime" "$work/saved/data"
(cd "$work/saved" && "$BIN_DIR/kelmiraput-capture" --out "$work/saved.mp4" --size 1280x720 --fps 30 \
    --from 4 --until 12 --progress 60 > /dev/null 2>&1) || fail "the capture tool failed"
for video in studio saved; do
    ffmpeg -v error -i "$work/$video.mp4" -map 0 -f framemd5 - | grep -v '^#' > "$work/$video.md5"
done
[ -s "$work/studio.md5" ] && cmp -s "$work/studio.md5" "$work/saved.md5" || fail "the studio's render differs from the capture of the saved tracks"
echo "render: $(wc -l < "$work/studio.md5") packets, the same as the capture tool's after saving"

# Shaders: a new pass shows; a broken one is reported and the last working
# program keeps drawing; the fixed one draws again.
shader=$project/data/shaders/postproc.fs
solid() { printf '#version 330\nout vec4 colour;\nvoid main()\n{\n    colour = vec4(%s, 1.0);\n}\n' "$1" > "$shader.new" && mv "$shader.new" "$shader"; }
solid "1.0, 0.0, 0.0"
until_ok 60 sh -c "grep -q '^picture_centre 255 0 0' '$status'" || fail "the red pass never showed"
printf '#version 330\nout vec4 colour;\nvoid main()\n{\n    colour = vec4(0.0, 0.0, 1.0, 1.0)\n}\n' > "$shader"
until_ok 60 sh -c "grep -q '^shader_errors 1' '$status'" || fail "the syntax error was not reported"
grep '^shader_error' "$status"
grep -Eq '^shader_error postproc data/shaders/postproc.fs:[0-9]+' "$status" || fail "the error does not name the file and line"
next_frames
grep -q '^picture_centre 255 0 0' "$status" || fail "the picture changed while the shader was broken"
solid "0.0, 1.0, 0.0"
until_ok 60 sh -c "grep -q '^shader_errors 0' '$status' && grep -q '^picture_centre 0 255 0' '$status'" \
    || fail "the fixed pass did not draw"
echo "shader: red, kept red through the error, then green"

# The show's end follows the end track's keys: a ramp through zero at row 40
# is marked there, and with the loop off, playing from row 8 stops before it.
end_source=$project/content/tracks/e.txt
cp "$end_source" "$work/e.txt"
printf '0 1 hold\n8 1 linear\n72 -1 hold\n' > "$end_source.new" && mv "$end_source.new" "$end_source"
until_ok 30 sh -c "grep -q '^show_end 40.00' '$status'" || fail "the end was not found where e turns negative ($(field show_end))"
xdotool key l
xdotool key space
until_ok 30 sh -c "grep -q '^paused 0' '$status'" || fail "Space did not play"
until_ok 30 sh -c "grep -q '^paused 1' '$status'" || fail "playing did not stop at the show's end"
stopped=$(field row)
echo "end at row $(field show_end): playing stopped at row $stopped"
# It stops when the next frame would be past the end: within a frame or two
# of it at this display's pace.
awk -v r="$stopped" 'BEGIN { exit !(r > 32 && r < 40) }' || fail "playing stopped at row $stopped, not just before row 40"
cp "$work/e.txt" "$end_source.new" && mv "$end_source.new" "$end_source"
until_ok 30 sh -c "grep -q '^show_end 2696.000' '$status'" || fail "the end did not follow the restored track"
xdotool key l Home
until_ok 60 sh -c "grep -q '^prerolling 0' '$status' && awk '\$1 == \"row\" && \$2 < 0.01 { ok = 1 } END { exit !ok }' '$status'" \
    || fail "Home did not go to row 0"
xdotool key Right
until_ok 60 sh -c "grep -q '^prerolling 0' '$status' && awk '\$1 == \"row\" && \$2 > 7.99 && \$2 < 8.01 { ok = 1 } END { exit !ok }' '$status'" \
    || fail "Right did not move to row 8"

# Preview sizes: P goes half -> quarter -> full -> half, each built again at
# the same music position; going round again takes no more memory (the
# framebuffers of a size are reused, those of sizes gone are deleted). The
# resident size swings by some 20 MB from one round to the next (the
# allocator and the GL driver's caches); keeping a round's framebuffers
# adds some 35 MB a round, so five more rounds tell the two apart.
rss() { awk '/^VmRSS/ { print $2 }' "/proc/$pid/status"; }
cycle() {
    for size in 240x134 960x540 480x270; do
        xdotool key p
        until_ok 120 sh -c "grep -q '^render_size $size' '$status' && grep -q '^prerolling 0' '$status'" \
            || fail "P did not switch to $size"
        near "$(field row)" 8 0.001 || fail "the rebuild at $size moved the music to row $(field row)"
    done
}
cycle; rss1=$(rss)
for round in 2 3 4 5 6; do cycle; done
rss6=$(rss)
echo "preview sizes: resident memory $rss1 kB after one round, $rss6 kB after six"
[ $((rss6 - rss1)) -lt 40000 ] || fail "memory grows with preview switches"

xdotool key ctrl+q
wait $pid
code=$?
echo "exit $code"
[ $code -eq 0 ] || exit 1

# Unsaved edits of a session that died are offered at the next start; Enter
# applies them (unsaved, and in the scene), and they stay recoverable. They
# began from the source as the session above saved it, so they apply whole.
src=$project/content/tracks/logoConst.txt
{ printf 'kelmiraput studio recovery 2\ntrack logoConst 1 %d\n0 0.25 hold\n' "$(wc -l < "$src")"; cat "$src"; echo 'end 1'; } \
    > "$work/studio-recovery.txt"
SDL_AUDIODRIVER=dummy "$BIN_DIR/kelmiraput-studio" --project "$project" --runtime-data "$work/runtime" \
    --size 960x600 --preview quarter --status-file "$status" > "$work/log2" 2>&1 &
pid=$!
rm -f "$status"
until_ok 120 sh -c "grep -qs '^recovery_offer 1' '$status'" || fail "the recovery file was not offered"
win=$(xdotool search --name '^Kelmiraput Studio$' | head -n 1)
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key Return
until_ok 60 sh -c "grep -q '^recovery_offer 0' '$status' && grep -q '^unsaved 1' '$status' && grep -q '^uniform dirblur logoConst 0.25\$' '$status'" \
    || fail "Enter did not apply the recovered track"
echo "recovery: offered, applied, logoConst $(uniform dirblur logoConst)"
xdotool key ctrl+q
wait $pid
grep -q '^track logoConst' "$work/studio-recovery.txt" || fail "the applied edits left the recovery file"
INNER
chmod +x "$work/run"
xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$work/run" "$work"
result=$?
echo "--- studio log (errors) ---"
grep -v '^DEBUG' "$work/log" | head -n 30
exit $result
