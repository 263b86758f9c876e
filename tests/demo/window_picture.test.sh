#!/bin/sh
# The picture fills the window up to the bars, whatever size the window ends
# up with. On a 1920x1080 screen, which offers no 1280 x 720 mode:
# - Enter gives a fullscreen window of the whole screen, and the picture
#   (same shape) covers all of it, not just a 1280x720 corner;
# - a window opens at 1280x720 and tells the window manager it cannot be
#   resized; forced to 1600x1000 all the same (as a tiling desktop would),
#   it shows the picture at 1600x900, centred, with black bars of 50 rows.
# "Lit" is any pixel that is not pure black (the show has no pure black in
# its picture, only in the bars); the lit area's bounding box must be the
# picture's rectangle. SHOTS=DIR keeps the screenshots there.
set -u
cd "$BIN_DIR"

cat > "${TMPDIR:-/tmp}/window_picture.$$.run" <<'INNER'
#!/bin/sh
. "$SOURCE_DIR/tests/demo/dialog_driver.sh"
failed=0
shot=$(mktemp --suffix=.png)

# lit_box WIN: WxH+X+Y of the window's non-black pixels, top-left origin.
lit_box() {
    import -window "$1" "$shot"
    convert "$shot" -threshold 0 -bordercolor black -border 1 -format '%@' info: 2>/dev/null |
        awk -F'[x+]' '{ printf "%dx%d+%d+%d", $1, $2, $3 - 1, $4 - 1 }'
}

# settled_box WIN WANTED: lit_box once it is WANTED, or after 90 s of frames
# (building the scene takes a while on a busy machine) whatever it is then.
settled_box() {
    deadline=$(($(date +%s) + 90))
    while :; do
        box=$(lit_box "$1")
        if [ "$box" = "$2" ] || [ "$(date +%s)" -ge $deadline ]; then echo "$box"; return; fi
        sleep 1
    done
}

expect() { # what, got, wanted
    if [ "$2" = "$3" ]; then echo "$1: $2"; else echo "$1: $2, wanted $3"; failed=1; fi
}

start() { # keys...
    out=$(mktemp)
    SDL_AUDIODRIVER=dummy ./kelmiraput > "$out" 2>&1 &
    pid=$!
    dialog_keys "$@" || { kill $pid; failed=1; return 1; }
    show=$(show_window) || { echo "no Tarnvel window"; kill $pid; cat "$out"; failed=1; return 1; }
}

finish() {
    xdotool windowfocus --sync "$show" 2>/dev/null || true
    xdotool key Escape
    wait $pid
    code=$?
    [ $code -eq 0 ] || { echo "exit $code"; head -n 20 "$out"; failed=1; }
    rm -f "$out"
}

if start Return; then
    expect "fullscreen picture" "$(settled_box "$show" 1920x1080+0+0)" 1920x1080+0+0
    expect "fullscreen window" "$(xdotool getwindowgeometry "$show" | awk '/Geometry/ {print $2}')" 1920x1080
    [ -z "${SHOTS:-}" ] || cp "$shot" "$SHOTS/window_picture.fullscreen.png"
    finish
fi

if start Tab Tab Tab space Return; then
    hints=$(xprop -id "$show" WM_NORMAL_HINTS)
    expect "window sizes allowed" \
        "$(echo "$hints" | awk '/minimum size/ {min=$5 "x" $7} /maximum size/ {max=$5 "x" $7} END {print min "-" max}')" \
        1280x720-1280x720
    expect "window picture" "$(settled_box "$show" 1280x720+0+0)" 1280x720+0+0
    xdotool windowsize --sync "$show" 1600 1000
    expect "forced 1600x1000 picture" "$(settled_box "$show" 1600x900+0+50)" 1600x900+0+50
    [ -z "${SHOTS:-}" ] || cp "$shot" "$SHOTS/window_picture.resized.png"
    finish
fi
rm -f "$shot"
exit $failed
INNER
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" sh "${TMPDIR:-/tmp}/window_picture.$$.run"
result=$?
rm -f "${TMPDIR:-/tmp}/window_picture.$$.run"
exit $result
