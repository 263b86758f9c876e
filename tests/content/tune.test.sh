# The show's tune: the committed MP3 is exactly what content/music/make-tune
# renders from the synthesiser sources, and it measures as the show expects
# (180 BPM kicks on the grid, no clipping, sections on their bar lines).
# A deliberately wrong tune (faster, louder) must fail the same measurement.
set -eu
music=$BUILD_DIR/content/music
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

TUNESYNTH=$music/tunesynth TUNE_WAV=$work/tune.wav sh "$SOURCE_DIR/content/music/make-tune" "$work/tune.mp3"
if ! cmp -s "$work/tune.mp3" "$SOURCE_DIR/data/selvo_02.mp3"; then
    echo "FAIL: data/selvo_02.mp3 differs from what content/music/make-tune renders"
    exit 1
fi
cmp "$SOURCE_DIR/data/selvo_02.mp3" ./data/selvo_02.mp3

"$music/tunecheck" ./data/selvo_02.mp3

# The measurement catches a tune off tempo and too hot.
sox "$work/tune.wav" "$work/wrong.wav" speed 1.02 gain 4
lame --quiet -b 128 -q 7 "$work/wrong.wav" "$work/wrong.mp3"
if "$music/tunecheck" "$work/wrong.mp3" >"$work/wrong.txt"; then
    echo "FAIL: tunecheck accepted a tune at 183.6 BPM that clips"
    exit 1
fi
grep -q "^FAIL  onsets every 1/3 s" "$work/wrong.txt"
grep -q "^FAIL  peak below 0 dBFS" "$work/wrong.txt"

# Unreadable input: a clear message and a failing status, nothing written.
echo "not an mp3" >"$work/bad.mp3"
if "$music/tunecheck" "$work/bad.mp3" 2>"$work/err.txt"; then
    echo "FAIL: tunecheck accepted a text file"
    exit 1
fi
grep -q "cannot decode" "$work/err.txt"
if "$music/tunesynth" 2>"$work/err.txt"; then
    echo "FAIL: tunesynth ran without an output path"
    exit 1
fi
grep -q "usage: tunesynth" "$work/err.txt"
echo "tune: all checks passed"
