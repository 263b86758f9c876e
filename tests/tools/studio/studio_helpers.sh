# Shared by the studio's window tests. copy_project is for the test itself,
# before its virtual display; the rest is sourced inside the display once
# the studio runs: $status is its --status-file, $pid the studio, and the
# test defines fail().

# copy_project DIR: DIR holds the project's data and track sources, a copy
# the studio may change as an author would.
copy_project() {
    mkdir -p "$1/content"
    cp -r "$SOURCE_DIR/data" "$1/data"
    cp -r "$SOURCE_DIR/content/tracks" "$1/content/tracks"
}

# field KEY: the first value of the status line KEY.
field() { awk -v k="$1" '$1 == k { print $2; exit }' "$status" 2>/dev/null; }

# until_ok SECONDS COMMAND...: true once COMMAND succeeds, false after
# SECONDS; fails the test at once if the studio exits meanwhile.
until_ok() {
    limit=$1; shift
    i=0
    while [ $i -lt $((limit * 10)) ]; do
        "$@" && return 0
        kill -0 $pid 2>/dev/null || fail "the studio exited"
        sleep 0.1; i=$((i + 1))
    done
    return 1
}
