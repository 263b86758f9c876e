#!/bin/sh
# Does a seek in the studio look like playing? At rows with strong trails
# (the feedback passes turning, zooming and holding the previous picture),
# the picture the studio shows after seeking there (opened with --row, its
# pre-roll rendered, paused, the UI hidden) is compared with
#   - the frame the capture tool reaches playing from the start at 24 frames
#     a second ("playing"), and
#   - the studio's own picture after an even 24 fps pre-roll ("even 24"),
# for the default pre-roll and for the even one, with bench/same-picture's
# thresholds (mean luminance within 1 %, PSNR 35 dB or more, at most 0.5 %
# of the pixels off by more than 10 %). Where the feedback swirls hard, any
# other history (even playing from an earlier point) gives other trails in
# detail: PSNR is low there even for the even pre-roll, and the mean
# luminance says whether the trails are as strong as playing leaves them.
# The studio renders the same pixels for the same pre-roll every time.
# Usage: bench/studio-seek-picture.sh [BUILD_DIR] [ROWS...]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
[ $# -gt 0 ] && shift
rows=${*:-766 1790 1950 2200}
size=640x360
[ -x "$build/bin/kelmiraput-studio" ] || { echo "no $build/bin/kelmiraput-studio: build it first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/project/content" "$work/ref/all"
cp -r "$here/data" "$work/project/data"
cp -r "$here/content/tracks" "$work/project/content/tracks"

last=$(for row in $rows; do echo "$row"; done | sort -n | tail -n 1)
wanted=$(for row in $rows; do printf 'frame-%06d.png ' "$row"; done)
echo "capturing rows 0 to $last at 24 fps, $size" >&2
(cd "$build/bin" && ./kelmiraput-capture --size "$size" --fps 24 --until $((last + 1)) --frames "$work/ref/all" \
    > "$work/ref/log" 2>&1) &
capture=$!
while kill -0 "$capture" 2> /dev/null; do
    sleep 2
    for f in "$work"/ref/all/frame-*.png; do
        [ -e "$f" ] || continue
        case " $wanted " in *" $(basename "$f") "*) ;; *) rm -f "$f" ;; esac
    done
done
wait "$capture" || { cat "$work/ref/log" >&2; exit 1; }
for row in $rows; do
    mv "$work/ref/all/$(printf 'frame-%06d.png' "$row")" "$work/ref/$row.png"
done

# verdict A B: "brightness% psnr far% PASS|FAIL", as bench/same-picture.
verdict() {
    ma=$(convert "$1" -colorspace Gray -format '%[fx:mean]' info:)
    mb=$(convert "$2" -colorspace Gray -format '%[fx:mean]' info:)
    psnr=$(compare -metric PSNR "$1" "$2" null: 2>&1 || true)
    far=$(compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 || true)
    awk -v ma="$ma" -v mb="$mb" -v psnr="$psnr" -v far="$far" -v px="$(( ${size%x*} * ${size#*x} ))" 'BEGIN {
        if (psnr == "inf" || psnr == "1.#INF") psnr = 99;
        b = ma > 0 ? (mb - ma) / ma * 100 : (mb > 0 ? 100 : 0);
        f = far / px * 100;
        ok = (b < 1 && b > -1 && psnr + 0 >= 35 && f <= 0.5);
        printf "%+7.2f %7.2f %7.3f %s\n", b, psnr, f, ok ? "PASS" : "FAIL" }'
}

# shot ROW OUT [STUDIO OPTIONS...]: the studio's picture after opening at ROW.
cat > "$work/shot" <<'INNER'
#!/bin/sh
set -u
studio=$1; work=$2; row=$3; out=$4; shift 4
status=$work/status
rm -f "$status"
SDL_AUDIODRIVER=dummy "$studio" --project "$work/project" --runtime-data "$work/runtime" --size 640x360 \
    --preview full --row "$row" --status-file "$status" "$@" > "$work/studio.log" 2>&1 &
pid=$!
field() { awk -v k="$1" '$1 == k { print $2; exit }' "$status" 2>/dev/null; }
i=0
until grep -qs '^prerolling 0' "$status" && grep -qs '^paused 1' "$status" \
        && awk -v r="$row" '$1 == "row" { d = $2 - r; ok = d < 0.01 && d > -0.01 } END { exit !ok }' "$status"; do
    i=$((i + 1)); [ $i -lt 1800 ] || { echo "the studio did not reach row $row" >&2; kill $pid; exit 1; }
    sleep 0.1
done
win=$(xdotool search --name '^Kelmiraput Studio$' | head -n 1)
xdotool windowfocus --sync "$win" 2> /dev/null || true
# The frame count before F1: paused, the studio draws the few frames after
# a key and then nothing, so a count read later may already be the last.
f0=$(field frame)
xdotool key F1
i=0
until grep -qs '^ui 0' "$status"; do i=$((i + 1)); [ $i -lt 600 ] || { kill $pid; exit 1; }; sleep 0.1; done
until [ "$(field frame)" -ge $((f0 + 3)) ]; do sleep 0.05; done
import -window "$win" "$out"
kill $pid; wait $pid 2> /dev/null
exit 0
INNER
chmod +x "$work/shot"

printf '%-6s %-24s %-9s %9s %7s %8s\n' row "studio pre-roll" "against" "bright.%" "PSNR" ">10% px%"
for row in $rows; do
    for schedule in even24 default; do
        case $schedule in
            default) extra="" label="default (near 1/4 s)" ;;
            even24) extra="--preroll-fps 24" label="even, 24 fps" ;;
        esac
        xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$work/shot" "$build/bin/kelmiraput-studio" "$work" "$row" \
            "$work/$schedule-$row.png" $extra || exit 1
        convert "$work/$schedule-$row.png" -alpha off "PNG24:$work/$schedule-$row.png"
        printf '%-6s %-24s %-9s %s\n' "$row" "$label" playing "$(verdict "$work/ref/$row.png" "$work/$schedule-$row.png")"
        [ "$schedule" = default ] && printf '%-6s %-24s %-9s %s\n' "$row" "$label" "even 24" \
            "$(verdict "$work/even24-$row.png" "$work/$schedule-$row.png")"
    done
done
if [ -n "${KEEP:-}" ]; then mkdir -p "$KEEP" && cp "$work"/*.png "$KEEP"/ && for row in $rows; do cp "$work/ref/$row.png" "$KEEP/playing-$row.png"; done; fi
