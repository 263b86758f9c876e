#!/bin/sh
# Soak: the whole show played three times in a row from the setup dialog (Enter,
# fullscreen on a virtual screen), then captured twice frame by frame with
# kelmiraput-capture at a reduced size and rate. Every run must end by itself
# with exit 0, the two captures must give identical frames at the same rows
# (frame i is row 24 i / fps in both), and resident memory must not grow from
# run to run (peak RSS within 10% or 32 MiB of the first run of its kind,
# whichever is more: Mesa's worker threads get malloc arenas of their own and
# identical runs differ by up to about 20 MiB) nor within a show (RSS at 90 s
# within 32 MiB of RSS at 30 s). Prints a table of times and memory figures;
# exits non-zero when a check fails.
#
# Usage: bench/soak.sh   (about 10-15 minutes; not part of the test suite)
# Environment: BIN_DIR (default build/bin), SOAK_SCREEN (1280x720),
#   SOAK_CAPTURE_SIZE (320x180), SOAK_CAPTURE_FPS (30), SOAK_PLAYS (3),
#   SOAK_CAPTURES (2).
# Needs a build (scripts/build), xvfb-run, xdotool and /usr/bin/time (package time).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
bin=$(cd "${BIN_DIR:-$top/build/bin}" && pwd)
screen=${SOAK_SCREEN:-1280x720}
capture_size=${SOAK_CAPTURE_SIZE:-320x180}
capture_fps=${SOAK_CAPTURE_FPS:-30}
plays=${SOAK_PLAYS:-3}
captures=${SOAK_CAPTURES:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# play N: one whole show; writes WORK/playN.txt with its figures. Resident
# memory of the show is sampled every second from /proc; its peak comes from
# /usr/bin/time.
cat > "$work/play" <<'INNER'
. "$TOP/tests/demo/dialog_driver.sh"
cd "$BIN"
out="$WORK/play$1"
start=$(date +%s)
/usr/bin/time -f %M -o "$out.peak" ./kelmiraput > "$out.log" 2>&1 &
timer=$!
start_show || { kill $timer; exit 1; }
show=$(pgrep -P $timer | head -n 1)
: > "$out.rss"
# The show is about two minutes long; five is a hang.
while kill -0 "$show" 2>/dev/null; do
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$show/status" 2>/dev/null || true)
    [ -n "$rss" ] && echo "$(( $(date +%s) - start )) $rss" >> "$out.rss"
    if [ $(( $(date +%s) - start )) -gt 300 ]; then kill "$show"; echo "play $1 hung" >&2; fi
    sleep 1
done
wait $timer && code=0 || code=$?
echo "$code $(( $(date +%s) - start )) $(tail -n 1 "$out.peak")" > "$out.txt"
INNER

# capture N: the whole show as PNG frames; keeps only their checksums.
cat > "$work/capture" <<'INNER'
out="$WORK/capture$1"
cd "$BIN"
start=$(date +%s)
/usr/bin/time -f %M -o "$out.peak" ./kelmiraput-capture --frames "$out.frames" \
    --size "$SIZE" --fps "$FPS" > "$out.log" 2>&1 && code=0 || code=$?
seconds=$(( $(date +%s) - start ))
(cd "$out.frames" 2>/dev/null && sha256sum frame-*.png) > "$out.sums" || true
rm -rf "$out.frames"
echo "$code $seconds $(tail -n 1 "$out.peak") $(wc -l < "$out.sums")" > "$out.txt"
INNER

export TOP="$top" BIN="$bin" WORK="$work" SIZE="$capture_size" FPS="$capture_fps"
xvfb-run -a -s "-screen 0 ${screen}x24 -noreset" sh -c '
    i=1; while [ $i -le '"$plays"' ]; do sh "$WORK/play" $i || echo "99 0 0" > "$WORK/play$i.txt"; i=$((i + 1)); done
    i=1; while [ $i -le '"$captures"' ]; do sh "$WORK/capture" $i; i=$((i + 1)); done
'

failed=0
echo "Soak on $(nproc) cores: shows at ${screen}, captures at ${capture_size}, ${capture_fps} fps"
printf '%-10s %5s %8s %14s %14s %14s %14s %14s\n' run exit seconds "peak RSS MiB" "RSS@30s MiB" "RSS@60s MiB" "RSS@90s MiB" "RSS last MiB"
# grew FIRST LATER: LATER above FIRST by more than 10% and more than 32 MiB (KiB in).
grew() { [ -n "$1" ] && [ -n "$2" ] && [ "$2" -gt $(($1 * 110 / 100)) ] && [ "$2" -gt $(($1 + 32768)) ]; }
mib() { awk -v k="$1" 'BEGIN { if (k == "") print "-"; else printf "%.1f", k / 1024 }'; }
at() { awk -v t="$2" '$1 >= t { print $2; exit }' "$1"; }
first_peak=
i=1
while [ $i -le "$plays" ]; do
    read -r code seconds peak < "$work/play$i.txt"
    rss="$work/play$i.rss"
    last=$(tail -n 1 "$rss" 2>/dev/null | awk '{print $2}')
    printf '%-10s %5s %8s %14s %14s %14s %14s %14s\n' "play $i" "$code" "$seconds" "$(mib "$peak")" \
        "$(mib "$(at "$rss" 30)")" "$(mib "$(at "$rss" 60)")" "$(mib "$(at "$rss" 90)")" "$(mib "$last")"
    [ "$code" = 0 ] || { echo "  play $i exited with $code"; tail -n 5 "$work/play$i.log"; failed=1; }
    if [ -z "$first_peak" ]; then first_peak=$peak
    elif grew "$first_peak" "$peak"; then echo "  play $i: peak RSS grew from play 1"; failed=1; fi
    if [ "$(at "$rss" 90)" -gt $(( $(at "$rss" 30) + 32768 )) ] 2>/dev/null; then
        echo "  play $i: RSS grew by more than 32 MiB between 30 s and 90 s"; failed=1
    fi
    i=$((i + 1))
done
first_peak=
i=1
while [ $i -le "$captures" ]; do
    read -r code seconds peak frames < "$work/capture$i.txt"
    distinct=$(awk '{print $1}' "$work/capture$i.sums" | sort -u | wc -l)
    printf '%-10s %5s %8s %14s %14s\n' "capture $i" "$code" "$seconds" "$(mib "$peak")" \
        "$frames frames, $distinct distinct"
    [ "$code" = 0 ] || { echo "  capture $i exited with $code"; tail -n 5 "$work/capture$i.log"; failed=1; }
    if [ -z "$first_peak" ]; then first_peak=$peak
    elif grew "$first_peak" "$peak"; then echo "  capture $i: peak RSS grew from capture 1"; failed=1; fi
    i=$((i + 1))
done
if [ "$captures" -ge 2 ]; then
    i=2
    while [ $i -le "$captures" ]; do
        differing=$(diff "$work/capture1.sums" "$work/capture$i.sums" | grep -c '^>' || true)
        echo "capture $i against capture 1: $differing of $(wc -l < "$work/capture$i.sums") frames differ"
        [ "$differing" = 0 ] && [ -s "$work/capture1.sums" ] || failed=1
        i=$((i + 1))
    done
fi
[ $failed -eq 0 ] && echo "soak: every run ended by itself with 0, captures identical, no memory growth" \
    || echo "soak: FAILED"
exit $failed
