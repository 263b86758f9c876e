#!/bin/sh
# Every format the Linux build plays decodes the same in the Windows build.
# A short stereo tone (another pitch on each side, so a swap shows) in each
# format, and the show's own tune, go through the audio layer twice: by
# tune-probe on Linux and by tune-probe.exe under Wine (one process for all).
# Each must give the same rate and length and the same samples, from the
# start and after a seek; lossless formats bit for bit, lossy ones (the same
# decoder versions, so in practice also bit for bit) within LOSSY_LIMIT.
# One tone also lies in a folder named like "Kelmiraput demo\Näyttö".
set -u
. "$SOURCE_DIR/tests/windows/windows_driver.sh"
require_windows_build
[ -f "$WIN_BIN_DIR/tune-probe.exe" ] || { echo "no tune-probe.exe in $WIN_BIN_DIR"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# name and how it is made from the 16-bit source (or the file itself).
sox -n -r 44100 -c 2 -b 16 source.wav synth 1.5 sine 440 sine 660 gain -3 || exit 1
sox source.wav -e floating-point -b 32 float.wav &&
    sox source.wav aiff.aiff &&
    ffmpeg -v error -i source.wav -c:a flac flac.flac &&
    ffmpeg -v error -i source.wav -c:a libvorbis ogg.ogg &&
    ffmpeg -v error -i source.wav -c:a libopus opus.opus &&
    lame --quiet -b 128 source.wav mp3.mp3 &&
    lame --quiet -b 64 --resample 22.05 -m m source.wav mpeg2.mp3 || exit 1
mkdir -p "Kelmiraput demo/Näyttö" && cp flac.flac "Kelmiraput demo/Näyttö/sävel.flac"
# lossless or lossy, label, file
cat > cases <<EOF
lossless 16-bit-wav source.wav
lossless float-wav float.wav
lossless aiff aiff.aiff
lossless flac flac.flac
lossy ogg-vorbis ogg.ogg
lossy opus opus.opus
lossy mp3 mp3.mp3
lossy mp3-mpeg2-mono mpeg2.mp3
lossy show-tune $WIN_BIN_DIR/data/selvo_02.mp3
lossless flac-non-ascii-path $work/Kelmiraput demo/Näyttö/sävel.flac
EOF
mkdir linux windows
set --
while read -r kind label file; do
    case $file in /*) ;; *) file=$work/$file ;; esac
    set -- "$@" "$file"
done < cases
"$BIN_DIR/tune-probe" linux "$@" > linux.txt || { echo "FAIL: the Linux probe"; cat linux.txt; exit 1; }
for file in "$@"; do
    set -- "$@" "$(windows_path "$file")"
    shift
done
# Wine reads the Unix command line in the locale's code page.
LC_ALL=C.UTF-8 wine "$WIN_BIN_DIR/tune-probe.exe" "$(windows_path "$work/windows")" "$@" > windows.txt 2> windows.err
code=$?
tr -d '\r' < windows.txt > windows.lines
[ $code -eq 0 ] || { echo "FAIL: tune-probe.exe ended with $code"; cat windows.lines windows.err; exit 1; }

LOSSY_LIMIT=1e-5 python3 - <<'EOF'
import array, os, sys

def samples(path):
    values = array.array("f")
    with open(path, "rb") as f:
        values.frombytes(f.read())
    return values

cases = [line.split(maxsplit=2) for line in open("cases")]
linux = open("linux.txt").read().splitlines()
windows = open("windows.lines").read().splitlines()
limit = float(os.environ["LOSSY_LIMIT"])
failed = False
for n, (kind, label, _) in enumerate(cases, 1):
    lines = linux[n - 1], windows[n - 1]
    notes = []
    if lines[0] != lines[1]:
        notes.append(f"Linux says '{lines[0]}', Windows '{lines[1]}'")
    for part, where in (("", "front to back"), (".seek", "after a seek")):
        a, b = samples(f"linux/{n}{part}.f32"), samples(f"windows/{n}{part}.f32")
        loud = max(map(abs, a), default=0.0)
        if loud < 0.1:
            notes.append(f"{where}: the Linux decode is (nearly) silent")
        if len(a) != len(b):
            notes.append(f"{where}: {len(a) // 2} frames on Linux, {len(b) // 2} on Windows")
            continue
        worst = max((abs(x - y) for x, y in zip(a, b)), default=0.0)
        same = a.tobytes() == b.tobytes()
        allowed = 0.0 if kind == "lossless" else limit
        print(f"{label}, {where}: {lines[0].split(' ', 1)[1]}, {'identical' if same else f'largest difference {worst:.3g}'}")
        if not same and worst > allowed:
            notes.append(f"{where}: samples differ by up to {worst:.3g} (allowed {allowed:g})")
    for note in notes:
        print(f"FAIL: {label}: {note}")
        failed = True
sys.exit(1 if failed else 0)
EOF
