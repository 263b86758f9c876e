#!/bin/sh
# Both install layouts end to end, from the build's own install rules: the
# installed one (cmake --install: the show in games/, tools in bin/, data
# under share/) and the portable one (programs beside data/ with lib/ and a
# launcher). Each runs the capture from an empty folder, which must write
# its frame there; a program without any data folder says in one line where
# it looked; every program answers --version with the project's version and
# has a manual page. The installed studio runs on a project from any folder.
# The installed show, started from an empty folder, gets past its dialog to
# its first frame. Runs under the suite's X display.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in the cache"

cmake --install "$BUILD_DIR" --prefix "$work/usr" --component Runtime > /dev/null || fail "install"
cmake --install "$BUILD_DIR" --prefix "$work/portable" --component Portable > /dev/null || fail "portable install"

studio=
[ -x "$BIN_DIR/kelmiraput-studio" ] && studio="$work/usr/bin/kelmiraput-studio"
for program in "$work/usr/games/kelmiraput" "$work/usr/bin/kelmiraput-capture" "$work/usr/bin/tarnvel" \
               "$work/portable/kelmiraput" $studio; do
    out=$("$program" --version 2>&1)
    [ "$out" = "$(basename "$program") $version" ] || fail "$program --version: '$out'"
    "$program" --help > /dev/null 2>&1 || fail "$program --help fails"
done
# A manual page for each program, formatted without a warning.
for page in man6/kelmiraput.6 man1/kelmiraput-capture.1 man1/tarnvel.1 ${studio:+man1/kelmiraput-studio.1}; do
    file="$work/usr/share/man/$page.gz"
    [ -s "$file" ] || { fail "no manual page $page"; continue; }
    warnings=$(zcat "$file" | groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "$page: $warnings"
    zcat "$file" | grep -q "$version" || fail "$page does not carry the version"
done
[ -d "$work/usr/share/games/kelmiraput/data/science" ] || fail "no installed data"
desktop-file-validate "$work/usr/share/applications/kelmiraput.desktop" || fail "desktop entry"
for size in 48 128 256; do
    [ -s "$work/usr/share/icons/hicolor/${size}x$size/apps/kelmiraput.png" ] || fail "no ${size}px icon"
done

# capture NAME COMMAND...: runs a small capture of row 4 from the empty
# folder NAME with a relative output path.
capture() {
    name=$1; shift
    mkdir -p "$work/$name"
    (cd "$work/$name" && "$@" --row 4 --size 64x36 --png frame.png > log 2> err)
    code=$?
    [ $code -eq 0 ] || fail "$name: exit $code: $(tail -n 3 "$work/$name/err")"
    [ -s "$work/$name/frame.png" ] || fail "$name: no frame.png in the folder it ran from"
}
capture installed "$work/usr/bin/kelmiraput-capture"
capture portable "$work/portable/launch" kelmiraput-capture

. "$SOURCE_DIR/tests/demo/dialog_driver.sh"
mkdir -p "$work/show"
(cd "$work/show" && exec "$work/usr/games/kelmiraput") > "$work/show.log" 2>&1 &
pid=$!
if start_show && first_frame "$work/show.log" $pid; then
    close_box "$(show_window)"
    wait $pid
    code=$?
    [ $code -eq 0 ] || fail "installed show: exit $code"
else
    fail "installed show: no first frame: $(tail -n 3 "$work/show.log")"
    kill $pid 2>/dev/null
    wait $pid
fi
grep -q 'Failed to open tune' "$work/show.log" && fail "installed show: no tune"
[ -z "$(ls "$work/show")" ] || fail "installed show left files where it was started: $(ls "$work/show")"

# No data anywhere: one line naming every place looked at, exit 1.
mkdir -p "$work/alone/bin" "$work/alone/here"
cp "$work/usr/bin/kelmiraput-capture" "$work/usr/games/kelmiraput" "$work/alone/bin/"
for program in kelmiraput kelmiraput-capture; do
    args=
    [ $program = kelmiraput ] || args="--row 4 --png frame.png"
    # (timeout: a program that misses the data would wait in its dialog)
    err=$(cd "$work/alone/here" && timeout 60 "$work/alone/bin/$program" $args 2>&1 > /dev/null)
    code=$?
    expected="$program: no data folder: looked in $work/alone/here/data, $work/alone/bin/data, $work/alone/share/games/kelmiraput/data"
    [ $code -eq 1 ] || fail "$program without data: exit $code"
    [ "$err" = "$expected" ] || fail "$program without data said '$err'"
done
[ -z "$(ls "$work/alone/here")" ] || fail "a program without data left files: $(ls "$work/alone/here")"

# The installed studio works on a project given with --project from any
# folder, its runtime copy in the user's state folder; without one it says
# so in one line.
if [ -n "$studio" ]; then
    mkdir -p "$work/project/content" "$work/studio-here" "$work/studio-alone"
    cp -r "$SOURCE_DIR/data" "$work/project/data"
    cp -r "$SOURCE_DIR/content/tracks" "$work/project/content/tracks"
    err=$(cd "$work/studio-alone" && XDG_STATE_HOME="$work/state" timeout 60 "$studio" 2>&1 >/dev/null)
    code=$?
    [ $code -eq 1 ] || fail "installed studio without a project: exit $code"
    case "$err" in "kelmiraput-studio: cannot find the project"*"--project DIR") ;; *) fail "installed studio without a project said '$err'" ;; esac
    (cd "$work/studio-here" && XDG_STATE_HOME="$work/state" SDL_AUDIODRIVER=dummy exec "$studio" \
        --project "$work/project" --size 640x360 --preview quarter --status-file "$work/studio-status") \
        > "$work/studio.log" 2>&1 &
    pid=$!
    i=0
    until grep -qs '^prerolling 0' "$work/studio-status" \
            && awk '$1 == "frame" && $2 >= 3 { ok = 1 } END { exit !ok }' "$work/studio-status"; do
        kill -0 $pid 2>/dev/null || { fail "installed studio exited: $(grep -v '^DEBUG' "$work/studio.log" | tail -n 3)"; break; }
        i=$((i + 1)); [ $i -lt 1200 ] || { fail "installed studio drew no frames"; break; }
        sleep 0.1
    done
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null
    ls "$work"/state/kelmiraput/studio-*/data/science/sync_e.track > /dev/null 2>&1 \
        || fail "installed studio: no runtime copy in the state folder"
    [ -z "$(ls -A "$work/studio-here")" ] && [ ! -e "$work/usr/bin/data" ] \
        || fail "installed studio left files where it was started or beside itself"
fi

[ $failed -eq 0 ] && echo "both layouts run from anywhere"
exit $failed
