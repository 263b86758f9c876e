#!/bin/sh
# Golden frames: the show captured from its start at a small size must still
# look like the references in golden/, so a change that alters the picture is
# seen; golden/regenerate updates them on purpose. "Look like" is
# compare-pictures golden (tests/support/PictureComparison.hpp): few pixels
# off by more than 3 levels, and no channel whose lit samples moved one way,
# so a pass a few percent too bright or tinted fails even in a dark frame.
# Determinism: a second capture of the same rows (through --row --png this
# time) gives the very same pixels as the first.
set -u
. "$SOURCE_DIR/tests/tools/golden/frames.conf"
C="$BIN_DIR/kelmiraput-capture"
golden="$SOURCE_DIR/tests/tools/golden"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

last=0
for row in $GOLDEN_ROWS; do [ "$row" -gt "$last" ] && last=$row; done
"$C" --size "$GOLDEN_SIZE" --fps "$GOLDEN_FPS" --until $((last + 1)) --frames "$work/frames" \
    > /dev/null 2> "$work/stderr" || { cat "$work/stderr"; exit 1; }

frame() { echo "$work/frames/$(printf 'frame-%06d.png' "$1")"; }

for row in $GOLDEN_ROWS; do
    if verdict=$("$BUILD_DIR/tests/compare-pictures" golden "$golden/row-$row.png" "$(frame "$row")"); then
        echo "row $row: $verdict"
    else
        fail "row $row differs from its reference ($verdict): see tests/tools/golden/regenerate"
        cp "$(frame "$row")" "/tmp/capture-golden-row-$row.png" && echo "      the new frame: /tmp/capture-golden-row-$row.png"
    fi
done

# The first golden row again, rendered by a second capture.
row=${GOLDEN_ROWS%% *}
"$C" --size "$GOLDEN_SIZE" --fps "$GOLDEN_FPS" --row "$row" --png "$work/again.png" \
    > /dev/null 2> "$work/stderr" || { cat "$work/stderr"; exit 1; }
differing=$(compare -metric AE "$(frame "$row")" "$work/again.png" null: 2>&1)
[ "$differing" = 0 ] || fail "two captures of rows 0..$row differ in $differing pixels"

[ $failed -eq 0 ] && echo "golden frames match; captures are repeatable"
exit $failed
