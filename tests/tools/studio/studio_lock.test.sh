#!/bin/sh
# Two studios on one runtime folder: the second refuses in one line, naming
# the process id of the first, and exit 1, before it touches the runtime copy
# or the recovery file (the first one's offer of recovered edits is still
# there, byte for byte). Needs the suite's X display.
set -u
[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
S="$BIN_DIR/kelmiraput-studio"
status=$work/status

# The first studio, with recovered edits on offer (it writes nothing over them).
printf 'kelmiraput studio recovery 1\ntrack logoConst 1\n0 0.25 hold\nend 1\n' > "$work/studio-recovery.txt"
SDL_AUDIODRIVER=dummy "$S" --runtime-data "$work/runtime" --size 320x180 --preview quarter \
    --status-file "$status" > "$work/log" 2>&1 &
pid=$!
i=0
until grep -qs '^recovery_offer 1' "$status"; do
    kill -0 $pid 2>/dev/null || { fail "the first studio exited: $(grep -v '^DEBUG' "$work/log" | tail -n 3)"; break; }
    i=$((i + 1)); [ $i -lt 1200 ] || { fail "the first studio offered no recovery"; break; }
    sleep 0.1
done
recovery=$(cat "$work/studio-recovery.txt")
copy=$(stat -c %y "$work/runtime/science/sync_e.track")

err=$(SDL_AUDIODRIVER=dummy timeout 30 "$S" --runtime-data "$work/runtime" --size 320x180 2>&1 >/dev/null)
code=$?
[ $code -eq 1 ] || fail "the second studio: exit $code"
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "the second studio said more than one line: $err"
case "$err" in
*"$work/runtime is in use by the studio with process id $pid"*) ;;
*) fail "the second studio said '$err'" ;;
esac
[ "$(cat "$work/studio-recovery.txt")" = "$recovery" ] || fail "the second studio changed the recovery file"
[ "$(ls "$work" | grep -c 'studio-recovery')" -eq 1 ] || fail "the second studio moved recovery files: $(ls "$work")"
[ "$(stat -c %y "$work/runtime/science/sync_e.track")" = "$copy" ] || fail "the second studio wrote the runtime copy"
kill -0 $pid 2>/dev/null || fail "the first studio did not outlive the second"

[ $failed -eq 0 ] && echo "a second studio on the runtime folder: $err"
exit $failed
