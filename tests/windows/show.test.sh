#!/bin/sh
# The Windows show under Wine, on a 1280x720 virtual display:
# - Enter in its setup dialog starts it; it draws lit frames that change
#   (two screenshots a second apart), Escape ends it with 0, and the sound
#   it played through SDL's disk driver is the tune as decoded on Linux;
# - with a data copy whose track "e" turns negative at row 240 (ten seconds
#   in), it draws frames and ends by itself with 0.
# SHOTS=DIR keeps the screenshots there.
set -u
. "$SOURCE_DIR/tests/windows/windows_driver.sh"
require_windows_build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/run" <<'INNER'
#!/bin/sh
. "$SOURCE_DIR/tests/windows/windows_driver.sh"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Run 1: the shipped data, beside the .exe; started from another folder.
cd "$WORK"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$(windows_path "$WORK/played.raw")" \
    wine "$WIN_BIN_DIR/kelmiraput.exe" > show.log 2> show.err &
pid=$!
if start_show && show=$(show_window) && first_frame show.log $pid; then
    sleep 2
    import -window "$show" first.png
    sleep 1
    import -window "$show" second.png
    lit=$(lit_fraction second.png)
    changed=$(compare -metric AE -fuzz 2% first.png second.png null: 2>&1 | cut -d' ' -f1)
    echo "lit share $lit, $changed pixels changed in a second"
    awk -v l="$lit" 'BEGIN { exit !(l > 0.05) }' || fail "the frame is (nearly) black"
    [ "${changed%.*}" -gt 1000 ] 2>/dev/null || fail "the frames do not change"
    [ -z "${SHOTS:-}" ] || cp first.png second.png "$SHOTS/"
    xdotool windowfocus --sync "$show" 2>/dev/null || true
    xdotool key Escape
else
    fail "no dialog, window or first frame"
    kill $pid 2>/dev/null
fi
wait $pid
code=$?
[ $code -eq 0 ] || { fail "Escape: exit $code, expected 0"; tail -n 5 show.log show.err; }
python3 "$SOURCE_DIR/tests/windows/same_sound.py" "$BIN_DIR/data/selvo_02.mp3" played.raw ||
    fail "the sound played is not the tune"

# Run 2: "e" below 0 from row 240.
mkdir -p copy && cp -r "$WIN_BIN_DIR/data" copy/data
printf '0 0 hold\n240 -1 hold\n' > e.txt
"$BIN_DIR/tarnvel" track compile e.txt copy/data/science/sync_e.track || exit 1
cd copy
SDL_AUDIODRIVER=dummy wine "$WIN_BIN_DIR/kelmiraput.exe" > ../end.log 2>&1 &
pid=$!
start_show || fail "no dialog in the run with a short track e"
waited=0
while kill -0 $pid 2>/dev/null && [ $waited -lt 900 ]; do sleep 0.2; waited=$((waited + 1)); done
if kill -0 $pid 2>/dev/null; then fail "still running 3 minutes after track e turned negative"; kill $pid; fi
wait $pid
code=$?
grep -q ' -> ' ../end.log || fail "the short run drew no frame"
[ $code -eq 0 ] || { fail "track e: exit $code, expected 0"; tail -n 5 ../end.log; }
echo "track e ended the show with exit $code"
exit $failed
INNER
WORK=$work xvfb-run -a -s "-screen 0 1280x720x24 -noreset" sh "$work/run"
