#!/bin/sh
# Frames per second of the Windows build under Wine against the Linux build,
# on this machine's Mesa, at 1280x720, the two runs taken in turn (Linux
# first), ROUNDS times. Prints one line per run and the ratio of the means.
#
#   bench/windows-fps.sh [show] [SECONDS] [ROUNDS]
#       The real show, as a player sees it: its setup dialog answered with
#       Enter on a 1280x720 virtual display, then played in time with its tune
#       for SECONDS (0, the default: the whole show, until track e ends it).
#       Frames are counted at the buffer swap: on Linux by the preloaded swap
#       clock (bench/tools/swapclock.c, as bench/show-fps.sh does); under Wine,
#       whose GLFW is linked into the .exe, by Wine's own "fps" debug channel
#       in opengl32 (a line every few seconds: frames in that stretch and in
#       all, since its first line). Both figures run from about the first frame
#       to the last, start-up excluded.
#   bench/windows-fps.sh capture [ROW] [ROUNDS]
#       Both capture tools render the show on the placed clock (30 frames a
#       second of music) up to ROW (default 2696: the whole show) as fast as
#       GL allows and write its last frame; frames / whole-process seconds,
#       start-up included (Wine's costs about 3 s more). The screen is larger
#       than the picture: Wine fits a window into the screen, and the capture
#       reads only a window of exactly the picture's size.
#
# Needs scripts/build and scripts/build-windows, xvfb-run, xdotool, wine, cc.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
mode=show
case "${1:-}" in
show | capture) mode=$1; shift ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEPREFIX=${WINEPREFIX:-$here/build/wine-prefix} WINEDLLOVERRIDES="mscoree,mshtml="
export SOURCE_DIR=$here BIN_DIR=$here/build/bin WIN_BIN_DIR=$here/build/win64/bin WORK=$work
[ -d "$WINEPREFIX" ] || WINEDEBUG=-all sh "$here/tests/windows/wine_prefix.sh" "$WINEPREFIX" >/dev/null

summary() {
    awk '{ fps[$1] += $(NF - 1); n[$1]++ } END {
        l = fps["linux"] / n["linux"]; w = fps["windows"] / n["windows"]
        printf "mean: Linux %.2f fps, Windows under Wine %.2f fps, ratio %.2fx\n", l, w, w / l }' "$work/results"
}

if [ "$mode" = show ]; then
    seconds=${1:-0}
    rounds=${2:-1}
    cc -shared -fPIC -O2 "$here/bench/tools/swapclock.c" -o "$work/swapclock.so" -ldl
    export SWAPCLOCK="$work/swapclock.so" SECONDS_TO_RUN=$seconds
    cat > "$work/wine-run" <<'INNER'
#!/bin/sh
. "$SOURCE_DIR/tests/windows/windows_driver.sh"
cd "$WIN_BIN_DIR"
WINEDEBUG=-all,trace+fps wine ./kelmiraput.exe > "$WORK/windows.log" 2> "$WORK/windows.err" &
pid=$!
start_show || exit 1
show=$(show_window) || exit 1
xwininfo -id "$show" | awk '/Width|Height/ { printf "%s ", $2 } END { print "" }' > "$WORK/windows.size"
if [ "$SECONDS_TO_RUN" != 0 ]; then
    sleep "$SECONDS_TO_RUN"
    close_box "$show"
fi
wait $pid
INNER
    i=0
    while [ $i -lt "$rounds" ]; do
        SDL_AUDIODRIVER=dummy "$here/bench/tools/run-show.sh" 1280x720 "$seconds" "$work/linux.txt"
        awk '/^frames/ { f = $2 } /^fps/ { r = $2 } END { printf "linux    %6d frames: %6.2f fps\n", f, r }' \
            "$work/linux.txt" | tee -a "$work/results"
        SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24 -noreset" sh "$work/wine-run" ||
            { echo "the Windows show did not run"; tail -n 5 "$work/windows.log"; exit 1; }
        # The last line's total is every frame since the first line.
        grep '@ approx' "$work/windows.err" | tail -n 1 |
            awk -v size="$(cat "$work/windows.size")" '{ sub(/fps$/, "", $NF); printf "windows  window %s: %6.2f fps\n", size, $NF }' |
            tee -a "$work/results"
        i=$((i + 1))
    done
    summary
    exit 0
fi

row=${1:-2696}
rounds=${2:-1}
# Frames rendered: frame i shows i/30 s, 24 rows a second, up to and with ROW.
frames=$(awk -v r="$row" 'BEGIN { print int(r / 24 * 30 + 1e-9) + 1 }')
cat > "$work/run" <<'INNER'
#!/bin/sh
set -eu
export WINEDEBUG=-all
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
    timed linux "$BIN_DIR/kelmiraput-capture" --fps 30 --size 1280x720 --row "$ROW" --png "$WORK/l.png"
    timed windows wine "$WIN_BIN_DIR/kelmiraput-capture.exe" --fps 30 --size 1280x720 --row "$ROW" --png "$WORK/w.png"
    i=$((i + 1))
done
INNER
FRAMES=$frames ROW=$row ROUNDS=$rounds \
    xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" sh "$work/run"
summary
