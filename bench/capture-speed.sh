#!/bin/sh
# Capture speed of kelmiraput-capture on this machine's GL (Mesa's software
# renderer here), at 1280x720 and 640x360, over the show's first ROWS rows at
# 60 frames a second: once rendering and reading back only (--row --png, one
# PNG at the end) and once encoding the MP4 with the tune as well (--out).
# Frames per second are counted from the first finished frame (loading
# excluded); the wall time includes loading and, for --out, ffmpeg's finish.
#
# Usage: bench/capture-speed.sh [BUILD_DIR] [ROWS]   (default: build, 120)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rows=${2:-120}
capture="$build/bin/kelmiraput-capture"
[ -x "$capture" ] || cmake --build "$build" --target kelmiraput-capture
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$build/bin"

# run LABEL SIZE ARGS...: prints the closing figures of one capture.
run() {
    label=$1; size=$2; shift 2
    start=$(date +%s.%N)
    "$capture" --fps 60 --size "$size" "$@" > /dev/null 2> "$work/stderr" || { cat "$work/stderr" >&2; exit 1; }
    end=$(date +%s.%N)
    fps=$(grep '^capture: .* took ' "$work/stderr" | tail -n 1 | sed 's/.* frames, \([0-9.]*\) fps.*/\1/')
    frames=$(grep '^capture: .* took ' "$work/stderr" | tail -n 1 | sed 's/^capture: \([0-9]*\)\/.*/\1/')
    printf '%-10s %-20s %6s fps  (%s frames, %s s wall)\n' "$size" "$label" "$fps" "$frames" \
        "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.1f", b - a}')"
}

echo "kelmiraput-capture, rows 0..$rows at 60 fps ($(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg))"
for size in 1280x720 640x360; do
    run "render + read back" "$size" --row "$rows" --png "$work/last.png"
    run "with H.264 + AAC" "$size" --until "$rows" --out "$work/show.mp4"
done
