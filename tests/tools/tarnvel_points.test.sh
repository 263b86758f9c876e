#!/bin/sh
# The points tool end to end: prints what the show's reader yields (short,
# empty, junk and CRLF lines included), its output reads back to the same
# points, the show's clouds print one line per point, and a file that can't be
# read is one error line and a non-zero exit with nothing on standard output.
set -u
T="$BIN_DIR/tarnvel"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

printf '1.5 -2 3e2\n4 5\r\n\n1,2,3\n0.1\t1e-45   3.40282347e38 extra\n-0 x 1e39' > "$dir/cloud.txt"
cat > "$dir/expected.txt" <<'OUT'
1.5 -2 300
4 5 300
4 5 300
1 5 300
0.100000001 1.40129846e-45 3.40282347e+38
-0 1.40129846e-45 3.40282347e+38
OUT
"$T" points "$dir/cloud.txt" > "$dir/out.txt" || fail "points on a readable file"
cmp -s "$dir/out.txt" "$dir/expected.txt" || { fail "points output"; diff "$dir/out.txt" "$dir/expected.txt"; }

"$T" points "$dir/out.txt" > "$dir/again.txt" || fail "points on its own output"
cmp -s "$dir/out.txt" "$dir/again.txt" || fail "output does not read back to the same points"

for cloud in jooh mies5k; do
    lines=$(wc -l < "data/raw/$cloud.txt")
    [ "$("$T" points "data/raw/$cloud.txt" | wc -l)" -eq "$lines" ] || fail "$cloud: not one line per point"
done

unreadable() { # what path
    "$T" points "$2" > "$dir/none.out" 2> "$dir/err.txt"
    [ $? -ne 0 ] || fail "$1: exit 0"
    [ ! -s "$dir/none.out" ] || fail "$1: printed points"
    [ "$(wc -l < "$dir/err.txt")" -eq 1 ] || fail "$1: error is not one line: $(cat "$dir/err.txt")"
    grep -q "$2" "$dir/err.txt" || fail "$1: error does not name the file"
}
unreadable "missing file" "$dir/missing.txt"
unreadable "directory" "$dir"

[ $failures -eq 0 ] && echo "tarnvel points: all checks passed"
exit $failures
