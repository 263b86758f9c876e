#!/bin/sh
# Frames per second of the Windows build under Wine against the Linux build,
# on this machine's Mesa: both capture tools render the show at 1280x720 on
# the placed clock (30 frames a second of music) up to ROW and write its last
# frame, taken in turn, Linux first, ROUNDS times. A capture renders every
# frame as fast as GL allows and reads it back, so frames / whole-process
# seconds is the rate the show's frame loop would reach, start-up included
# (Wine's start costs about 3 s more). Prints one line per run and the ratio.
# The screen is larger than the picture: Wine fits a window into the screen,
# and the capture reads only a window of exactly the picture's size.
#
# Usage: bench/windows-fps.sh [ROW] [ROUNDS]   (default 2696: the whole show, to where track e ends it; 1)
# Needs scripts/build and scripts/build-windows, xvfb-run, wine.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
row=${1:-2696}
rounds=${2:-1}
linux=$here/build/bin
windows=$here/build/win64/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEPREFIX=${WINEPREFIX:-$here/build/wine-prefix} WINEDEBUG=-all
# Frames rendered: frame i shows i/30 s, 24 rows a second, up to and with ROW.
frames=$(awk -v r="$row" 'BEGIN { print int(r / 24 * 30 + 1e-9) + 1 }')

cat > "$work/run" <<'INNER'
#!/bin/sh
set -eu
timed() { # name command...
    name=$1; shift
    start=$(date +%s.%N)
    "$@" > "$WORK/$name.log" 2>&1 || { echo "$name failed"; tail -n 5 "$WORK/$name.log"; exit 1; }
    end=$(date +%s.%N)
    awk -v n="$name" -v f="$FRAMES" -v s="$start" -v e="$end" \
        'BEGIN { printf "%-8s %6d frames in %7.1f s: %6.2f fps\n", n, f, e - s, f / (e - s) }' | tee -a "$WORK/results"
}
i=0
while [ $i -lt "$ROUNDS" ]; do
    timed linux "$LINUX/kelmiraput-capture" --fps 30 --size 1280x720 --row "$ROW" --png "$WORK/l.png"
    timed windows wine "$WINDOWS/kelmiraput-capture.exe" --fps 30 --size 1280x720 --row "$ROW" --png "$WORK/w.png"
    i=$((i + 1))
done
INNER
WORK=$work FRAMES=$frames ROW=$row ROUNDS=$rounds LINUX=$linux WINDOWS=$windows \
    xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" sh "$work/run"
awk '{ fps[$1] += $NF == "fps" ? $(NF - 1) : 0; n[$1]++ } END {
    l = fps["linux"] / n["linux"]; w = fps["windows"] / n["windows"]
    printf "mean: Linux %.2f fps, Windows under Wine %.2f fps, ratio %.2fx\n", l, w, w / l }' "$work/results"
