#!/bin/sh
# build/bin/data mirrors data/: the build's own copy holds exactly the files
# of data/ with the same bytes, plus the compiled tracks. Then, on a copy of
# data/ in a scratch folder, the mirror step the build runs
# (content/MirrorData.cmake) removes a deleted file, a renamed file's old
# name, a folder data/ no longer has and the compiled track of a deleted
# source; it keeps the other compiled tracks and rewrites no unchanged file.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# listing DIR: every file under DIR with its checksum, compiled tracks aside.
listing() {
    (cd "$1" && find . -type f ! -path './science/sync_*.track' -exec md5sum {} + | sort -k 2)
}
tracks() { (cd "$1" && find . -path './science/sync_*.track' | sort); }

listing "$SOURCE_DIR/data" > "$work/source.txt"
listing "$BIN_DIR/data" > "$work/built.txt"
diff "$work/source.txt" "$work/built.txt" > "$work/diff.txt" \
    || fail "build/bin/data is not data/: $(cat "$work/diff.txt")"
expected=$(cd "$SOURCE_DIR/content/tracks" && ls *.txt | sed 's|^\(.*\)\.txt$|./science/sync_\1.track|' | sort)
[ "$(tracks "$BIN_DIR/data")" = "$expected" ] || fail "build/bin/data/science has not one compiled track per source"

mirror() {
    cmake -DSOURCE="$work/data" -DTARGET="$work/mirror" -DKEEP_TRACKS=e,camx \
        -P "$SOURCE_DIR/content/MirrorData.cmake" || fail "the mirror step failed"
}
cp -r "$SOURCE_DIR/data" "$work/data"
mirror
mkdir -p "$work/mirror/science"
for t in e camx gone; do echo "$t" > "$work/mirror/science/sync_$t.track"; done
[ "$(listing "$work/data")" = "$(listing "$work/mirror")" ] || fail "a first mirror differs from its source"
touch -d '2001-01-01' "$work/mirror/shaders/trivial.vs"

rm "$work/data/img/zo-cred.png"
mv "$work/data/shaders/bleh.fs" "$work/data/shaders/blur.fs"
rm -r "$work/data/raw"
mkdir "$work/data/extra"
echo "new" > "$work/data/extra/notes.txt"
echo "changed" >> "$work/data/shaders/postproc.fs"
mirror

[ "$(listing "$work/data")" = "$(listing "$work/mirror")" ] \
    || fail "the mirror differs from its source: $(diff -r "$work/data" "$work/mirror" | grep -v science | head -n 5)"
for gone in img/zo-cred.png shaders/bleh.fs raw science/sync_gone.track; do
    [ -e "$work/mirror/$gone" ] && fail "$gone is still in the mirror"
done
for kept in science/sync_e.track science/sync_camx.track; do
    [ -f "$work/mirror/$kept" ] || fail "the compiled track $kept was removed"
done
[ "$(date -r "$work/mirror/shaders/trivial.vs" +%Y)" = 2001 ] || fail "an unchanged file was copied again"

[ $failed -eq 0 ] && echo "build/bin/data mirrors data/"
exit $failed
