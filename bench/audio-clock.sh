#!/bin/sh
# How closely the music clock follows what is actually played: a generated tune
# plays through SDL's disk driver (real-time pace) into a pipe, and row() / 24
# is compared with the samples written, for 30 seconds. Prints mean and maximum
# error in ms, whether row() ever went backwards, and the drift over 30 s.
# Usage: bench/audio-clock.sh [BUILD_DIR] [SECONDS]   (default: build, 30)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-30}
probe=$build/bench/audio_probe
[ -x "$probe" ] || cmake --build "$build" --target audio_probe

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$probe" tone "$work/tone.wav" $((seconds + 4))
lame --quiet -b 192 "$work/tone.wav" "$work/tone.mp3"
mkfifo "$work/played"
# SDL warns on standard error whenever the disk driver is used.
"$probe" clock "$work/tone.mp3" "$work/played" "$seconds" 2>"$work/stderr" || { cat "$work/stderr" >&2; exit 1; }
