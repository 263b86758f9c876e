#!/bin/sh
# The studio's three figures, each measured from outside the process (the
# moment the click is sent or the file written, to the status file's stamp of
# the frame that shows the result) on a copy of the project, in a 1280x720
# window at half preview (a 640x360 picture), paused:
#   seek: a click on the ruler 600 rows away to the settled picture there
#     (its pre-roll done and shown); also the studio's own figure;
#   edit: a track source written to the settled picture at the cursor, for a
#     track only the window pass reads (brightness), one the blend of the
#     feedback state reads (wmax), a camera track (camz) and one the
#     particles read (feye): the last two change what every frame brings;
#     also when the new value first reached a pass (for the camera: the
#     studio's reading of its track; for the particles, whose values are
#     not reported: the studio's first stamp at work on it);
#   idle: CPU time while paused and untouched, in % of one core.
# Targets: seek under 0.5 s, edit under 0.3 s, idle under 5 %.
# Several build folders (say one of the commit before and one after) are run
# in turn, round after round, so that both see the same machine load.
# With PLAY_FIRST=1 the studio plays four seconds before it is paused and
# measured, as an author plays up to the moment to work on.
# Usage: bench/studio-figures.sh [BUILD_DIR...]   (ROUNDS=3 by default)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
[ $# -gt 0 ] || set -- "$here/build"
rounds=${ROUNDS:-3}
for build in "$@"; do
    [ -x "$build/bin/kelmiraput-studio" ] || { echo "no $build/bin/kelmiraput-studio: build it first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/drive.py" <<'PY'
import json, os, shutil, statistics, subprocess, sys, time

here, work, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
builds = sys.argv[4:]
played_first = os.environ.get("PLAY_FIRST") == "1"
geometry_file = os.path.join(work, "geometry.json")
ticks = os.sysconf("SC_CLK_TCK")

# The last reading, kept while the file's first line (its time stamp) is the
# same: polled every 2 ms, parsing it anew would take CPU from the studio
# being measured.
last_read = [None, {}]

def read(status):
    try:
        with open(status) as f:
            key = (status, f.readline())
            if key == last_read[0]:
                return last_read[1]
            lines = [key[1]] + f.read().splitlines()
    except FileNotFoundError:
        return {}
    fields, uniforms = {}, {}
    for line in lines:
        parts = line.split()
        if parts and parts[0] == "uniform":
            uniforms[(parts[1], parts[2])] = parts[3:]
        elif parts and parts[0] == "camera_track":
            uniforms[("camera", parts[1])] = parts[2:]
        elif parts and parts[0] not in ("lane", "selected_key"):
            fields[parts[0]] = parts[1:]
    fields["uniforms"] = uniforms
    last_read[0], last_read[1] = key, fields
    return fields

def wait(status, condition, limit=60.0, what="the studio"):
    end = time.time() + limit
    while time.time() < end:
        s = read(status)
        if s and condition(s):
            return s
        time.sleep(0.002)
    raise RuntimeError("timed out waiting for " + what)

def write(path, text):
    temp = path + ".bench"
    with open(temp, "w") as f:
        f.write(text)
    os.replace(temp, path)
    return time.time()

def xdo(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True)

def cpu(pid):
    with open("/proc/%d/stat" % pid) as f:
        parts = f.read().rsplit(")", 1)[1].split()
    return (int(parts[11]) + int(parts[12])) / ticks

def settled(s, seeks=None):
    # The studio before the settled field: a pre-roll that completed.
    if s.get("prerolling") != ["0"]:
        return False
    if "settled" in s:
        return s["settled"] == ["1"]
    return seeks is None or s["last_seek_ms"] != seeks

def run(studio, tag, results):
    base = os.path.join(work, "%s-%d" % (tag, len(results["idle"])))
    project = os.path.join(base, "project")
    os.makedirs(os.path.join(project, "content"))
    shutil.copytree(os.path.join(here, "data"), os.path.join(project, "data"), symlinks=True)
    shutil.copytree(os.path.join(here, "content", "tracks"), os.path.join(project, "content", "tracks"))
    status = os.path.join(base, "status")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    proc = subprocess.Popen([studio, "--project", project, "--runtime-data", os.path.join(base, "runtime", "data"),
                             "--size", "1280x720", "--preview", "half", "--row", "1200", "--status-file", status],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait(status, lambda s: s.get("prerolling") == ["0"] and abs(float(s["row"][0]) - 1200) < 0.5, 180,
             "the first picture")
        win = subprocess.run(["xdotool", "search", "--name", "^Kelmiraput Studio$"], capture_output=True,
                             text=True).stdout.split()[0]
        xdo("windowfocus", "--sync", win)

        if played_first:
            # As an author does: play a while, then stop and work there. The
            # pre-roll's near frames then follow the pace the studio played at.
            xdo("key", "--window", win, "space")
            time.sleep(4.0)
            xdo("key", "--window", win, "space")
            wait(status, lambda s: s.get("paused") == ["1"] and settled(s), 30, "the pause")

        # Idle: paused and untouched.
        time.sleep(1.5)
        c0, t0 = cpu(proc.pid), time.time()
        time.sleep(5.0)
        results["idle"].append((cpu(proc.pid) - c0) / (time.time() - t0) * 100.0)

        # The ruler zoomed out until rows 1200 and 1800 are both on it; a
        # studio that does not report its ruler gets the same steps and spots.
        s = read(status)
        if "ruler" in s:
            ruler = [float(v) for v in s["ruler"]]
            y = int((ruler[1] + ruler[3]) / 2)
            x0 = int(float(s["axis"][2]) + 40)
            steps = 0
            while True:
                first, ppr, left = (float(v) for v in read(status)["axis"])
                xs = [left + (row - first) * ppr for row in (1200, 1800)]
                if min(xs) > ruler[0] + 20 and max(xs) < ruler[2] - 20 or steps > 20:
                    break
                xdo("mousemove", "--window", win, x0, y)
                time.sleep(0.3)
                xdo("keydown", "ctrl", "click", 5, "keyup", "ctrl")
                steps += 1
                time.sleep(0.4)
            with open(geometry_file, "w") as f:
                json.dump({"y": y, "xs": [int(x) for x in xs], "steps": steps, "x0": x0}, f)
        with open(geometry_file) as f:
            g = json.load(f)
        if "ruler" not in s:
            for _ in range(g["steps"]):
                xdo("mousemove", "--window", win, g["x0"], g["y"])
                time.sleep(0.3)
                xdo("keydown", "ctrl", "click", 5, "keyup", "ctrl")
                time.sleep(0.4)

        # Seeks: 600 rows on, and back, and on again.
        for x in (g["xs"][1], g["xs"][0], g["xs"][1]):
            xdo("mousemove", "--window", win, x, g["y"])
            time.sleep(0.5)
            before = read(status)
            seeks, row, drawn = before["last_seek_ms"], float(before["row"][0]), int(before["frame"][0])
            sent = time.time()
            xdo("click", 1)
            s = wait(status, lambda s: settled(s, seeks) and abs(float(s["row"][0]) - row) > 500, 30, "the seek")
            results["seek"].append(float(s["time"][0]) - sent)
            results["seek_each"].append((len(results["seek"]) - 1) % 3)
            results["seek_frames"].append(int(s["preroll_frames"][0]))
            # UI frames drawn from the click to the settled picture: the
            # press's and the one showing it, unless one came in between.
            results["seek_drawn"].append(int(s["frame"][0]) - drawn)
            results["seek_own"].append(float(s["last_seek_ms"][0]) / 1000.0)
            results["seek_rows"].append(abs(float(s["row"][0]) - row))
            time.sleep(0.5)

        # Edits of a track source at the cursor, each kind twice; the camera
        # moves a little from where its track has it there.
        camz = float(read(status)["uniforms"][("camera", "camz")][0])
        for n, (track, pass_name, uniform, key, base) in enumerate(
                [("brightness", "postproc", "brightness", "edit_window", 0.6),
                 ("wmax", "blender", "wmax", "edit_state", 0.6),
                 ("camz", "camera", "camz", "edit_camera", camz),
                 ("feye", "particles", "fisheye", "edit_particles", 0.05)] * 2):
            value = round(base + 0.01 * (n + 1), 3)
            seeks = read(status)["last_seek_ms"]
            path = os.path.join(project, "content", "tracks", track + ".txt")
            sent = write(path, "# bench\n0 %.3f hold\n" % value)
            if pass_name == "particles":
                # The particles' uniforms are not reported: first is the
                # first stamp after the write of a studio at work on it, and
                # the edit reached the picture once a pre-roll has run since.
                reached = lambda s: s["last_seek_ms"] != seeks
                first = wait(status, lambda s: float(s["time"][0]) > sent and not settled(s, seeks), 30, "the edit")
            else:
                reached = lambda s: abs(float(s["uniforms"].get((pass_name, uniform), ["-1e9"])[0]) - value) < 1e-5
                first = wait(status, reached, 30, "the edit")
            results[key + "_first"].append(float(first["time"][0]) - sent)
            s = wait(status, lambda s: reached(s) and settled(s, seeks), 30, "the edit to settle")
            results[key].append(float(s["time"][0]) - sent)
            time.sleep(0.8)
    finally:
        proc.terminate()
        proc.wait()

names = [("seek", "seek, click to settled picture"), ("seek_own", "seek, the studio's own figure"),
         ("edit_window_first", "edit (window-pass track), first"), ("edit_window", "edit (window-pass track), settled"),
         ("edit_state_first", "edit (state track), first"), ("edit_state", "edit (state track), settled"),
         ("edit_camera_first", "edit (camera track), first"), ("edit_camera", "edit (camera track), settled"),
         ("edit_particles_first", "edit (particle track), at work"),
         ("edit_particles", "edit (particle track), settled"),
         ("idle", "paused and idle, % of a core")]
all_results = {}
# The last build named goes first (it reports its ruler: the others click
# where it did), then the order turns round from round to round.
order = list(enumerate(builds))[::-1]
for r in range(rounds):
    for index, build in (order if r % 2 == 0 else order[::-1]):
        tag = "build%d" % index
        results = all_results.setdefault(build, {key: [] for key, _ in names} | {"seek_rows": [], "seek_each": [], "seek_frames": [], "seek_drawn": []})
        try:
            run(os.path.join(build, "bin", "kelmiraput-studio"), tag, results)
        except RuntimeError as error:
            print("%s, round %d: %s" % (build, r + 1, error), flush=True)
for build in builds:
    results = all_results[build]
    print("%s:" % build)
    for key, label in names:
        values = results[key]
        if values:
            unit = "%" if key == "idle" else "s"
            print("  %-36s median %7.3f %s   min %7.3f   max %7.3f   (%d)" % (label, statistics.median(values), unit,
                  min(values), max(values), len(values)))
    if results["seek_rows"]:
        print("  %-36s %.0f rows" % ("seek distance", statistics.median(results["seek_rows"])))
        # Which of a run's three seeks (on, back, on again) is slow.
        for each, label in enumerate(("on", "back", "on again")):
            mine = [(v, f, d) for v, e, f, d in zip(results["seek"], results["seek_each"], results["seek_frames"],
                                                  results["seek_drawn"]) if e == each]
            print("  %-36s %s" % ("seek " + label + " (pre-roll, UI frames)",
                  "  ".join("%.3f (%d, %d)" % m for m in mine)))
PY

echo "studio figures; machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -n "${DISPLAY:-}" ]; then
    python3 "$work/drive.py" "$here" "$work" "$rounds" "$@"
else
    xvfb-run -a -s "-screen 0 1280x720x24 -noreset" python3 "$work/drive.py" "$here" "$work" "$rounds" "$@"
fi
echo "machine load after: $(cut -d' ' -f1-3 /proc/loadavg)"
