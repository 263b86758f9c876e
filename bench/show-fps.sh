#!/bin/sh
# Frames per second of the real show on this machine's GL (Mesa's software
# renderer here), at 1280x720 and 640x360, and its start-up time: from the
# window's creation (right after the setup dialog) to the first presented
# frame, and from process start (dialog answered at once by this script).
#
# Usage: bench/show-fps.sh [SECONDS]   (default 20 s of show per size)
# Needs a build (scripts/build) and xvfb-run, xdotool, a C compiler.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
seconds=${1:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -shared -fPIC -O2 "$here/tools/swapclock.c" -o "$work/swapclock.so" -ldl
export SWAPCLOCK="$work/swapclock.so"

printf '%-10s %8s %10s %22s %22s\n' size fps frames "window->first frame s" "process->first frame s"
for size in 1280x720 640x360; do
    "$here/tools/run-show.sh" "$size" "$seconds" "$work/$size.txt"
    awk -v size="$size" '{v[$1] = $2} END {printf "%-10s %8s %10s %22s %22s\n", size, v["fps"], v["frames"], v["window_to_first_frame_s"], v["first_frame_s"]}' "$work/$size.txt"
done
