#!/bin/sh
# Resident memory while a 3-minute tune plays: once through SDL's disk driver
# with no delay (the whole tune as fast as it decodes), once walked with the
# offline clock at 60 positions per second with a spectrum at each. The tune is
# streamed, so the growth stays far below the 60 MB it would take decoded.
# Usage: bench/audio-memory.sh [BUILD_DIR]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
probe=$build/bench/audio_probe
[ -x "$probe" ] || cmake --build "$build" --target audio_probe

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$probe" tone "$work/tone.wav" 180
lame --quiet -b 192 "$work/tone.wav" "$work/tone.mp3"
status=0
"$probe" memory "$work/tone.mp3" 2>/dev/null || status=1
echo
"$probe" memory "$work/tone.mp3" --offline || status=1
exit $status
