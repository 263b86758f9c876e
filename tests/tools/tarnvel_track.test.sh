#!/bin/sh
# The track tool end to end: compile, dump and eval agree with each other and
# with the show's evaluator; dump output compiles back to the same bytes; bad
# sources are refused with one line naming the line, leaving OUT untouched.
set -u
T="$BIN_DIR/tarnvel"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# --- compile, dump, eval ---
cat > src.txt <<'SRC'
# camera height

0    1.0   linear     # rises
10   3     hold
12   -0.5  smoothstep
16   0.1   3
20   7     quadratic
SRC
"$T" track compile src.txt a.track || fail "compile of a valid source"
[ "$(wc -c < a.track)" -eq $((8 + 5 * 9)) ] || fail "a.track is not 8 + 5*9 bytes"
printf '0 1 1\n10 3 0\n12 -0.5 2\n16 0.100000001 3\n20 7 3\n' > dump.expected
"$T" track dump a.track > dump.out || fail "dump"
cmp -s dump.out dump.expected || { fail "dump output"; diff dump.out dump.expected; }

"$T" track eval a.track 5 5.5 -3 10 11.99 14 1e9 > eval.out || fail "eval"
printf '2\n2.1000000000000001\n1\n3\n3\n-0.19999998807907104\n7\n' > eval.expected
cmp -s eval.out eval.expected || { fail "eval output"; diff eval.out eval.expected; }

# --- dump output compiles back to identical bytes ---
cat > odd.txt <<'SRC'
-2147483648 -0 linear
-1 1e-45 smoothstep
0 3.40282347e38 quadratic
7 0.1 hold
2147483647 -123.456 linear
SRC
"$T" track compile odd.txt odd.track || fail "compile of odd values"
"$T" track dump odd.track > odd.dump && "$T" track compile odd.dump odd2.track || fail "dump then compile"
cmp -s odd.track odd2.track || fail "dump output did not compile back to identical bytes"
"$T" track dump a.track > a.dump && "$T" track compile a.dump a2.track && cmp -s a.track a2.track \
    || fail "a.track did not round-trip"

# --- a binary file whose rows repeat: the keys before the repeat, one warning ---
# Keys (0, 1, linear), (4, 2, linear), (4, 3, hold): the repeated row 4 once
# made eval print -nan at row 4 and inf at 4.5.
printf '\003\0\0\0\0\0\0\0''\0\0\0\0\0\0\200\077\001''\004\0\0\0\0\0\0\100\001''\004\0\0\0\0\0\100\100\0' \
    > repeat.track
"$T" track eval repeat.track 0 2 4 4.5 100 > eval.out 2> err.txt || fail "eval of repeat.track"
printf '1\n1.5\n2\n2\n2\n' > eval.expected
cmp -s eval.out eval.expected || { fail "eval of repeat.track"; diff eval.out eval.expected; }
[ "$(wc -l < err.txt)" -eq 1 ] && grep -q "row 4 follows row 4" err.txt \
    || fail "eval of repeat.track does not warn once about row 4: $(cat err.txt)"
"$T" track dump repeat.track > dump.out 2> /dev/null || fail "dump of repeat.track"
printf '0 1 1\n4 2 1\n' > dump.expected
cmp -s dump.out dump.expected || { fail "dump of repeat.track"; diff dump.out dump.expected; }

# --- refusals: one line naming the source line, nothing written ---
printf 'keep me' > kept.track
refuse() { # what line-number source-text
    printf "$3" > bad.txt
    "$T" track compile bad.txt kept.track 2> err.txt
    code=$?
    [ $code -ne 0 ] || fail "$1: exit 0"
    [ "$(wc -l < err.txt)" -eq 1 ] || fail "$1: error is not one line: $(cat err.txt)"
    grep -q "bad.txt:$2:" err.txt || fail "$1: error does not name line $2: $(cat err.txt)"
    [ "$(cat kept.track)" = "keep me" ] || fail "$1: existing OUT was changed"
    "$T" track compile bad.txt new.track 2> /dev/null
    [ ! -e new.track ] || { fail "$1: OUT was written"; rm -f new.track; }
}
refuse "rows not ascending" 3 '0 1 0\n5 2 0\n5 3 0\n'
refuse "rows descending" 2 '5 1 0\n4 2 0\n'
refuse "type above 3" 2 '# c\n0 1 4\n'
refuse "negative type" 1 '0 1 -1\n'
refuse "unknown type name" 1 '0 1 bounce\n'
refuse "missing type" 1 '0 1\n'
refuse "extra field" 1 '0 1 0 0\n'
refuse "value not a number" 3 '0 1 0\n\n4 abc 0\n'
refuse "value beyond float" 1 '0 1e39 0\n'
refuse "fractional row" 1 '0.5 1 0\n'
refuse "row beyond 32 bits" 1 '4294967296 1 0\n'
[ -z "$(ls | grep tmp)" ] || fail "temp files left behind: $(ls)"

# --- other bad input: one line, non-zero exit ---
bad() { # what command...
    what=$1; shift
    "$T" "$@" > out.txt 2> err.txt && fail "$what: exit 0"
    [ "$(wc -l < err.txt)" -eq 1 ] || fail "$what: error is not one line: $(cat err.txt)"
}
bad "eval of a missing file" track eval missing.track 1
bad "dump of a missing file" track dump missing.track
bad "dump of a directory" track dump .
bad "eval of a bad row" track eval a.track 1 x
bad "compile of a missing source" track compile missing.txt x.track
bad "compile into a missing folder" track compile src.txt nowhere/x.track
bad "no subcommand" track
bad "unknown subcommand" track play a.track
bad "eval without rows" track eval a.track

# --- --help everywhere ---
for sub in "" "track" "track eval" "track dump" "track compile"; do
    # shellcheck disable=SC2086
    "$T" $sub --help > help.txt 2>&1 || fail "'$sub --help' exit code"
    grep -q "Usage" help.txt || fail "'$sub --help' prints no usage"
done

echo "$failures failures"
[ $failures -eq 0 ]
