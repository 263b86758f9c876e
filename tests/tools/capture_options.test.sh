#!/bin/sh
# kelmiraput-capture refuses bad options and failing outputs with one error
# line and a non-zero exit, and leaves nothing under the requested name: no
# file, no temp file beside it, and an older file of that name untouched.
set -u
C="$BIN_DIR/kelmiraput-capture"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

fail() { echo "FAIL: $*"; failed=1; }

# check NAME EXPECTED-MESSAGE-PART ARGS...: runs the tool in an empty folder
# (its outputs go there), with PATH set to $tool_path if not empty, and checks the exit, the error line and the folder.
check() {
    name=$1; expected=$2; shift 2
    dir="$work/$name"
    mkdir -p "$dir"
    echo old > "$dir/kept.mp4"
    (cd "$BIN_DIR" && PATH="${tool_path:-$PATH}" "$C" "$@") > "$dir/stdout" 2> "$dir/stderr"
    code=$?
    last=$(tail -n 1 "$dir/stderr")
    errors=$(grep -c '^kelmiraput-capture: ' "$dir/stderr")
    [ "$code" -ne 0 ] || fail "$name: exit 0"
    [ "$errors" -eq 1 ] || fail "$name: $errors error lines: $(cat "$dir/stderr")"
    case "$last" in
        "kelmiraput-capture: "*"$expected"*) ;;
        *) fail "$name: error line '$last' does not say '$expected'" ;;
    esac
    [ "$(cat "$dir/kept.mp4")" = old ] || fail "$name: an existing file was overwritten"
    left=$(cd "$dir" && ls | grep -v -x -e kept.mp4 -e stdout -e stderr -e bin -e adir)
    [ -z "$left" ] || fail "$name: left behind: $left"
}

d="$work"
check size0 "--size" --size 0x720 --out "$d/size0/out.mp4"
check height0 "--size" --size 1280x0 --out "$d/height0/out.mp4"
check nosize "--size" --size 1280 --out "$d/nosize/out.mp4"
check fpsneg "--fps" --fps -5 --out "$d/fpsneg/out.mp4"
check fps0 "--fps" --fps 0 --out "$d/fps0/out.mp4"
check odd "even" --size 321x180 --out "$d/odd/out.mp4"
check until0 "--until" --until 0 --out "$d/until0/out.mp4"
check nodir "cannot write" --size 64x36 --until 4 --out "$d/nodir/missing/out.mp4"
mkdir -p "$d/isdir/adir"
check isdir "cannot write" --size 64x36 --until 4 --out "$d/isdir/adir"
mkdir -p "$d/png-is-dir/adir"
check png-is-dir "cannot write" --size 64x36 --row 4 --png "$d/png-is-dir/adir"
check two-outputs "exactly one" --out "$d/two-outputs/out.mp4" --frames "$d/two-outputs/f"
check row-alone "together" --row 10
check past-end "past the show's end" --size 64x36 --row 1000000 --png "$d/past-end/out.png"

# No ffmpeg on the PATH: refused before any rendering.
mkdir -p "$d/noffmpeg/bin"
tool_path="$d/noffmpeg/bin"
check noffmpeg "ffmpeg" --size 64x36 --until 4 --out "$d/noffmpeg/out.mp4"

# An ffmpeg that fails while frames are coming: its own last message is
# passed on, and the half-written video is removed.
mkdir -p "$d/badffmpeg/bin"
cat > "$d/badffmpeg/bin/ffmpeg" <<'STUB'
#!/bin/sh
echo "ffmpeg stand-in: giving up" >&2
exit 3
STUB
chmod +x "$d/badffmpeg/bin/ffmpeg"
tool_path="$d/badffmpeg/bin:$PATH"
check badffmpeg "giving up" --size 64x36 --until 48 --out "$d/badffmpeg/kept.mp4"
tool_path=

# Stopped half way (SIGTERM): the temp file goes too.
dir="$d/stopped"
mkdir -p "$dir"
(cd "$BIN_DIR" && exec "$C" --size 64x36 --until 100000 --out "$dir/out.mp4") > /dev/null 2>&1 &
pid=$!
waited=0
while [ -z "$(ls "$dir")" ] && [ $waited -lt 300 ]; do sleep 0.1; waited=$((waited + 1)); done
sleep 1
kill -TERM $pid
wait $pid
code=$?
[ "$code" -ne 0 ] || fail "stopped: exit 0"
[ -z "$(ls "$dir")" ] || fail "stopped: left behind: $(ls "$dir")"

[ $failed -eq 0 ] && echo "all refusals are clean"
exit $failed
