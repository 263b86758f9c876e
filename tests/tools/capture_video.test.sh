#!/bin/sh
# --out: an MP4 with one H.264 stream at the requested size and rate and one
# AAC stream, both starting at 0 (frame i plays at i/fps, the tune from its
# start), and as long as the captured frames: frames = ceil(until * fps / 24)
# at 24 rows a second, within one frame. The --until rows are chosen so the
# length is not a whole number of seconds nor of rows.
set -u
C="$BIN_DIR/kelmiraput-capture"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# capture WIDTH HEIGHT FPS UNTIL
capture() {
    out="$work/show-$1x$2-$3.mp4"
    "$C" --size "$1x$2" --fps "$3" --until "$4" --out "$out" > /dev/null 2> "$work/stderr" \
        || { fail "capture $*: $(tail -n 1 "$work/stderr")"; return; }
    ls "$work" | grep -q tmp && fail "capture $*: a temp file is left: $(ls "$work")"
    frames=$(awk -v u="$4" -v f="$3" 'BEGIN {x = u * f / 24; n = int(x); if (n < x) n++; print n}')
    ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,r_frame_rate,start_time,nb_frames \
        -show_entries format=duration -of default=nw=1 "$out" > "$work/probe" \
        || { fail "ffprobe cannot read $out"; return; }
    streams=$(grep -c '^codec_type=' "$work/probe")
    video=$(grep -c '^codec_name=h264' "$work/probe")
    audio=$(grep -c '^codec_name=aac' "$work/probe")
    [ "$streams" = 2 ] && [ "$video" = 1 ] && [ "$audio" = 1 ] \
        || fail "$*: want one h264 and one aac stream, got: $(grep codec_name "$work/probe" | tr '\n' ' ')"
    grep -qx "width=$1" "$work/probe" && grep -qx "height=$2" "$work/probe" \
        || fail "$*: picture is not $1x$2"
    grep -qx "r_frame_rate=$3/1" "$work/probe" || fail "$*: rate is not $3/1: $(grep r_frame_rate "$work/probe" | head -n 1)"
    video_frames=$(grep '^nb_frames=' "$work/probe" | head -n 1 | cut -d= -f2)
    [ "$video_frames" = "$frames" ] || fail "$*: $video_frames video frames, want $frames"
    starts=$(grep '^start_time=' "$work/probe" | grep -vc '=0\.000000$')
    [ "$starts" = 0 ] || fail "$*: a stream does not start at 0: $(grep start_time "$work/probe" | tr '\n' ' ')"
    duration=$(grep '^duration=' "$work/probe" | tail -n 1 | cut -d= -f2)
    awk -v d="$duration" -v n="$frames" -v f="$3" 'BEGIN {e = d - n / f; if (e < 0) e = -e; exit !(e <= 1 / f)}' \
        || fail "$*: lasts $duration s, want $frames frames = $(awk -v n="$frames" -v f="$3" 'BEGIN {print n / f}') s"
    echo "$1x$2 at $3 fps until row $4: $frames frames, $duration s"
}

capture 320 180 30 50
capture 160 90 25 31

# --from (the studio renders its loop this way): the frames before it are
# rendered but not written, and those written are a capture's from the
# start, byte for byte; an MP4 from there is only those frames.
"$C" --size 160x90 --fps 25 --until 31 --frames "$work/all" > /dev/null 2>&1 || fail "--frames from the start"
"$C" --size 160x90 --fps 25 --from 12 --until 31 --frames "$work/from" > /dev/null 2>&1 || fail "--frames --from 12"
first=$(ls "$work/from" | head -n 1)
[ "$first" = frame-000013.png ] && [ "$(ls "$work/from" | wc -l)" = 20 ] \
    || fail "--from 12 at 25 fps: want frames 13 to 32, got $(ls "$work/from" | head -n 1) and $(ls "$work/from" | wc -l) in all"
for frame in $(ls "$work/from"); do
    cmp -s "$work/from/$frame" "$work/all/$frame" || fail "--from: $frame differs from the capture from the start"
done
"$C" --size 160x90 --fps 25 --from 12 --until 31 --out "$work/from.mp4" > /dev/null 2>&1 || fail "--out --from 12"
nb=$(ffprobe -v error -select_streams v -show_entries stream=nb_frames -of csv=p=0 "$work/from.mp4")
[ "$nb" = 20 ] || fail "--out --from 12: $nb video frames, want 20"

[ $failed -eq 0 ] && echo "videos are what was asked for"
exit $failed
