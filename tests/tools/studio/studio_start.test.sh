#!/bin/sh
# kelmiraput-studio starts from any working directory: from an empty folder,
# without --project, it finds the checkout of the build tree it runs from,
# reaches its first frames and leaves the folder empty; a copy of it with no
# project around says so in one line (naming --project) and exits 1, as does
# a --project without data/ and content/tracks; --version prints the
# project's version; a bad option is one line and exit 2. Needs the suite's X
# display for the runs that open a window.
set -u
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
S="$BIN_DIR/kelmiraput-studio"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")
out=$("$S" --version 2>&1)
[ "$out" = "kelmiraput-studio $version" ] || fail "--version: '$out'"
err=$("$S" --preroll-fps 2 2>&1 >/dev/null); code=$?
[ $code -eq 2 ] && [ "$(echo "$err" | wc -l)" -eq 1 ] && case "$err" in "kelmiraput-studio: --preroll-fps"*) true ;; *) false ;; esac \
    || fail "a bad option: exit $code, '$err'"

[ -n "${DISPLAY:-}" ] || { echo "no display: the window runs are skipped"; [ $failed -eq 0 ] && exit 77; exit 1; }

# one NAME EXPECTED DIR ARGS...: from the empty folder DIR, one line on
# standard error containing EXPECTED and exit 1.
one() {
    name=$1; expected=$2; dir=$3; shift 3
    err=$(cd "$dir" && SDL_AUDIODRIVER=dummy timeout 60 "$@" 2>&1 >/dev/null)
    code=$?
    [ $code -eq 1 ] || fail "$name: exit $code"
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$name: more than one line: $err"
    case "$err" in *"$expected"*) ;; *) fail "$name said '$err'" ;; esac
    [ -z "$(ls -A "$dir")" ] || fail "$name left files in the folder it ran from: $(ls -A "$dir")"
}
mkdir -p "$work/alone/bin" "$work/alone/here" "$work/empty" "$work/started"
cp "$S" "$work/alone/bin/"
one "a copy with no project around" "give it with --project DIR" "$work/alone/here" "$work/alone/bin/kelmiraput-studio"
one "--project without data" "no data/ and content/tracks there" "$work/alone/here" "$S" --project "$work/empty"

# From an empty folder, no --project: the build tree's checkout, read only
# (the runtime copy and recovery file go to a folder of the test's).
status=$work/status
(cd "$work/started" && SDL_AUDIODRIVER=dummy exec "$S" --runtime-data "$work/runtime/data" --size 640x360 \
    --preview quarter --status-file "$status") > "$work/log" 2>&1 &
pid=$!
i=0
until grep -qs '^prerolling 0' "$status" && awk '$1 == "frame" && $2 >= 3 { ok = 1 } END { exit !ok }' "$status"; do
    kill -0 $pid 2>/dev/null || { fail "the studio started from an empty folder exited: $(grep -v '^DEBUG' "$work/log" | tail -n 3)"; break; }
    i=$((i + 1)); [ $i -lt 1200 ] || { fail "the studio started from an empty folder drew no frames"; break; }
    sleep 0.1
done
grep -q '^shader_errors 0' "$status" || fail "shader errors: $(grep '^shader_error' "$status")"
kill $pid 2>/dev/null; wait $pid 2>/dev/null; pid=
[ -z "$(ls -A "$work/started")" ] || fail "the studio left files where it was started: $(ls -A "$work/started")"
[ -s "$work/runtime/data/science/sync_e.track" ] || fail "no runtime copy of the tracks"

[ $failed -eq 0 ] && echo "the studio starts from anywhere, or says in one line why not"
exit $failed
