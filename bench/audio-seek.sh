#!/bin/sh
# How the music player follows seeks while it plays: a generated ramp tune
# plays through SDL's disk driver (real-time pace) into a pipe while the player
# seeks forwards and backwards every quarter second. Prints how long until the
# device plays from the new position, how far the heard position strayed from
# the target until then, and the heard position's error right after the switch.
# Usage: bench/audio-seek.sh [BUILD_DIR] [SEEKS]   (default: build, 40)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seeks=${2:-40}
probe=$build/bench/seek_probe
[ -x "$probe" ] || cmake --build "$build" --target seek_probe

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/played"
# SDL warns on standard error whenever the disk driver is used.
"$probe" "$work/ramp.wav" "$work/played" "$seeks" 2>"$work/stderr" || { cat "$work/stderr" >&2; exit 1; }
