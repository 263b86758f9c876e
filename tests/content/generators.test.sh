# The show's pictures and point clouds are what their committed generators
# write: each generator runs into a scratch folder and every file
# it writes must equal the committed one, and every committed file must have
# been written. Point clouds must match byte for byte. Pictures
# must match byte for byte where they were made, and closely elsewhere: the
# same ImageMagick on a freshly installed machine draws some edges and blurs
# slightly differently (seen: an arc's end, antialiased rims), so a picture
# that differs in bytes passes when compare-pictures generated accepts it
# (tests/support/PictureComparison.hpp): few pixels off by more than 3
# levels, and no channel whose lit samples moved one way, so a picture a few
# percent too dark or tinted still fails.
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# same_picture COMMITTED GENERATED: close enough, as generated pictures go.
same_picture() {
    close=0
    verdict=$("$BUILD_DIR/tests/compare-pictures" generated "$1" "$2") || close=$?
    echo "$(basename "$1") differs in bytes: $verdict"
    return $close
}

check() {
    label=$1 generated=$2 committed=$3 pattern=$4
    for f in "$committed"/$pattern; do
        name=$(basename "$f")
        if [ ! -e "$generated/$name" ]; then
            echo "FAIL $label: $name is committed but not generated"; status=1
        elif ! cmp -s "$f" "$generated/$name" \
            && ! { [ "$label" = images ] && same_picture "$f" "$generated/$name"; }; then
            echo "FAIL $label: $name differs from what the generator writes"; status=1
        fi
    done
    for f in "$generated"/*; do
        [ -e "$committed/$(basename "$f")" ] || { echo "FAIL $label: $(basename "$f") is generated but not committed"; status=1; }
    done
    echo "checked $label"
}

"$SOURCE_DIR/content/images/make-images" "$work/img"
check images "$work/img" "$SOURCE_DIR/data/img" '*.png'

"$SOURCE_DIR/content/points/make-points" "$work/raw" >/dev/null
check points "$work/raw" "$SOURCE_DIR/data/raw" '*.txt'

# The clouds have the sizes the scene is built for.
[ "$(wc -l < "$SOURCE_DIR/data/raw/mies5k.txt")" -eq 5000 ] || { echo "FAIL mies5k.txt is not 5000 points"; status=1; }
[ "$(wc -l < "$SOURCE_DIR/data/raw/jooh.txt")" -ge 10000 ] || { echo "FAIL jooh.txt has too few points"; status=1; }
exit $status
