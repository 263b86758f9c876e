#!/bin/sh
# The Windows picture is the Linux picture: both captures record the whole
# show on the same placed clock (2 frames a second, 640x360), and frames
# spread over all of it (every 16th: thirteen or more) pass the golden-frame
# comparison against each other; how many are byte-identical is printed.
# The comparison must still see a 3 % brightness change and a 3 % tint of
# one of the Windows frames. Asked for video, the Windows capture says it is
# Linux-only. FRAMES=DIR keeps both sets of frames there.
set -u
. "$SOURCE_DIR/tests/windows/windows_driver.sh"
require_windows_build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
compare="$BUILD_DIR/tests/compare-pictures"

cat > "$work/run" <<'INNER'
#!/bin/sh
set -u
cd "$WORK"
"$BIN_DIR/kelmiraput-capture" --fps 2 --size 640x360 --frames linux > linux.log 2>&1 ||
    { echo "Linux capture failed"; tail -n 5 linux.log; exit 1; }
wine "$WIN_BIN_DIR/kelmiraput-capture.exe" --fps 2 --size 640x360 --frames windows > windows.log 2>&1 ||
    { echo "Windows capture failed"; tail -n 5 windows.log; exit 1; }
# Asked for video, the Windows capture says at once that it has none.
wine "$WIN_BIN_DIR/kelmiraput-capture.exe" --out show.mp4 > video.log 2>&1
code=$?
cat video.log
[ $code -eq 1 ] && grep -q 'Linux-only' video.log && [ ! -e show.mp4 ] ||
    { echo "FAIL: --out on Windows: exit $code"; exit 1; }
INNER
WORK=$work xvfb-run -a -s "-screen 0 1280x720x24 -noreset" sh "$work/run" || exit 1

cd "$work"
failed=0
count=$(ls linux | wc -l)
[ "$(ls windows | wc -l)" -eq "$count" ] ||
    { echo "FAIL: $count Linux frames, $(ls windows | wc -l) Windows frames"; failed=1; }
compared=0
identical=0
for frame in $(ls linux | awk 'NR % 16 == 1'); do
    figures=$("$compare" golden "linux/$frame" "windows/$frame")
    code=$?
    compared=$((compared + 1))
    if cmp -s "linux/$frame" "windows/$frame"; then identical=$((identical + 1)); fi
    echo "$frame: $figures"
    [ $code -eq 0 ] || { echo "FAIL: $frame differs"; failed=1; }
done
echo "$compared frames of $count compared, $identical byte-identical"
[ "$compared" -ge 6 ] || { echo "FAIL: fewer than 6 frames compared"; failed=1; }

# The comparison is sharp enough to see what a viewer would.
sample=windows/$(ls windows | awk -v n="$count" 'NR == int(n / 2)')
convert "$sample" -evaluate multiply 1.03 brighter.png
convert "$sample" -channel R -evaluate multiply 1.03 +channel tinted.png
for changed in brighter.png tinted.png; do
    if "$compare" golden "$sample" "$changed" >/dev/null; then
        echo "FAIL: a 3 % change ($changed) passes the comparison"
        failed=1
    fi
done
[ -z "${FRAMES:-}" ] || cp -r linux windows "$FRAMES/"
exit $failed
