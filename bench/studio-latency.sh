#!/bin/sh
# The studio's latencies, on a copy of the project (nothing of the checkout
# is touched), with the music playing, at the render sizes 640x360 and
# 1280x720 (a 1280x720 window at half and full preview size):
#   edit-to-pixel, track: a track source written (brightness.txt) to the
#     first frame whose post-process pass received the new value;
#   edit-to-pixel, shader: postproc.fs written (a solid colour) to the first
#     frame showing that colour;
#   seek: the Right key pressed to the first frame shown at the new row with
#     the music playing from there (the default 1 s pre-roll included: its
#     last quarter second at the pace the studio plays at, sparser before;
#     see PrerollPlan).
# Times are from the moment the file is written or the key sent to the frame
# the studio stamps in its status file after presenting it. Targets at
# 640x360: under 0.3 s edit-to-pixel, under 0.5 s seek.
# Usage: bench/studio-latency.sh [BUILD_DIR] [REPEATS]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
repeats=${2:-5}
[ -x "$build/bin/kelmiraput-studio" ] || { echo "no $build/bin/kelmiraput-studio: build it first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each size on a project, runtime folder and recovery file of its own.
for preview in half full; do
    mkdir -p "$work/$preview/project/content"
    cp -r "$here/data" "$work/$preview/project/data"
    cp -r "$here/content/tracks" "$work/$preview/project/content/tracks"
done

cat > "$work/drive.py" <<'PY'
import os, subprocess, sys, time, statistics

studio, work, preview, repeats = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
work = os.path.join(work, preview)
project = os.path.join(work, "project")
status = os.path.join(work, "status")

def read():
    try:
        with open(status) as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return {}
    fields, uniforms = {}, {}
    for line in lines:
        parts = line.split()
        if parts and parts[0] == "uniform":
            uniforms[(parts[1], parts[2])] = parts[3:]
        elif parts:
            fields[parts[0]] = parts[1:]
    fields["uniforms"] = uniforms
    return fields

def wait(condition, limit=60.0, what="the studio"):
    end = time.time() + limit
    while time.time() < end:
        s = read()
        if s and condition(s):
            return s
        time.sleep(0.002)
    print("timed out waiting for %s (preview %s)" % (what, preview), flush=True)
    raise SystemExit(1)

def write(path, text):
    temp = path + ".bench"
    with open(temp, "w") as f:
        f.write(text)
    os.replace(temp, path)  # as editors that save by rename do
    return time.time()

env = dict(os.environ, SDL_AUDIODRIVER="dummy")
proc = subprocess.Popen([studio, "--project", project, "--runtime-data", os.path.join(work, "runtime", "data"),
                         "--size", "1280x720", "--preview", preview, "--status-file", status],
                        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    s = wait(lambda s: s.get("prerolling") == ["0"] and float(s["row"][0]) > 4, 180, "the first frames")
    size = s["render_size"][0]
    win = subprocess.run(["xdotool", "search", "--name", "^Kelmiraput Studio$"], capture_output=True, text=True).stdout.split()[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", win], capture_output=True)

    track, shader, seek = [], [], []
    source = os.path.join(project, "content", "tracks", "brightness.txt")
    for n in range(repeats):
        value = 0.5 + 0.01 * n
        sent = write(source, "# bench\n0 %.3f hold\n" % value)
        s = wait(lambda s: abs(float(s["uniforms"].get(("postproc", "brightness"), ["-1"])[0]) - value) < 1e-6,
                 what="the track edit")
        track.append(float(s["time"][0]) - sent)
        time.sleep(0.3)

    fragment = os.path.join(project, "data", "shaders", "postproc.fs")
    colours = [("1.0, 0.0, 0.0", ["255", "0", "0"]), ("0.0, 1.0, 0.0", ["0", "255", "0"])]
    for n in range(repeats):
        glsl, centre = colours[n % 2]
        sent = write(fragment, "#version 330\nout vec4 c;\nvoid main()\n{\n    c = vec4(%s, 1.0);\n}\n" % glsl)
        s = wait(lambda s: s.get("picture_centre") == centre, what="the shader edit")
        shader.append(float(s["time"][0]) - sent)
        time.sleep(0.3)

    for n in range(repeats):
        s = wait(lambda s: s.get("prerolling") == ["0"] and s.get("paused") == ["0"])
        row, seeks = float(s["row"][0]), s["last_seek_ms"][0]
        sent = time.time()
        subprocess.run(["xdotool", "key", "Right"])
        s = wait(lambda s: s.get("prerolling") == ["0"] and s["last_seek_ms"][0] != seeks and s.get("paused") == ["0"],
                 what="the seek")
        seek.append(float(s["time"][0]) - sent)
        moved = float(s["row"][0]) - row
        if not 7.5 < moved < 8.0 + 24 * (seek[-1] + 0.2):
            raise SystemExit("the seek landed %.2f rows on" % moved)
        time.sleep(0.5)

    def line(name, values):
        print("  %-28s median %.3f s   max %.3f s   (%d runs)" % (name, statistics.median(values), max(values), len(values)), flush=True)
    print("render %s (1280x720 window, preview %s):" % (size, preview))
    line("edit-to-pixel, track source", track)
    line("edit-to-pixel, shader", shader)
    line("seek (1 s pre-roll)", seek)
finally:
    proc.terminate()
    proc.wait()
PY

run() {
    python3 "$work/drive.py" "$build/bin/kelmiraput-studio" "$work" half "$repeats"
    python3 "$work/drive.py" "$build/bin/kelmiraput-studio" "$work" full "$repeats"
}
echo "studio latency; machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -n "${DISPLAY:-}" ]; then
    run
else
    export build work repeats
    xvfb-run -a -s "-screen 0 1280x720x24 -noreset" sh -c "$(command -v python3) \"$work/drive.py\" \"$build/bin/kelmiraput-studio\" \"$work\" half $repeats && $(command -v python3) \"$work/drive.py\" \"$build/bin/kelmiraput-studio\" \"$work\" full $repeats"
fi
