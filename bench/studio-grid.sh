#!/bin/sh
# The row grid's figures, on a copy of the project (nothing of the checkout
# is touched), measured from outside the studio through its --status-file:
#   typed value to picture: a 1280x720 window at half preview (640x360),
#     paused at row 600; G gives the grid the keyboard, Right walks to the
#     brightness column, a value is typed, and the time runs from the Enter
#     key sent to the first frame presented whose post-process pass drew
#     with it (the studio's own stamp of that frame). Target: under 0.3 s.
#   the grid scrolled through the whole tune: a 1920x1080 window whose
#     grid is dragged wide enough to show every track at once (the bench
#     stops if it cannot), the mouse wheel scrolling it from the first row to
#     the last and back, several times (a beat a notch; the music stays
#     where it is, so the show's passes are not drawn again);
#     every frame's UI time as the studio measures it: building the panels,
#     and GL drawing them (GL waited for on both sides, so the show's passes
#     are not in it). Target: no frame over 50 ms.
# Usage: bench/studio-grid.sh [BUILD_DIR] [REPEATS]
# (SKIP_TYPING=1 or SKIP_SCROLLING=1 leaves that part out; SCROLL_PASSES=N
# scrolls through the tune N times, down and up in turn, 4 if not given.)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
repeats=${2:-7}
[ -x "$build/bin/kelmiraput-studio" ] || { echo "no $build/bin/kelmiraput-studio: build it first" >&2; exit 1; }
command -v xdotool > /dev/null || { echo "needs xdotool" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each part on a project of its own: the typed keys, unsaved, are offered
# back from the recovery file at the next start.
for part in typing scrolling; do
    mkdir -p "$work/$part/content"
    cp -r "$here/data" "$work/$part/data"
    cp -r "$here/content/tracks" "$work/$part/content/tracks"
done

cat > "$work/drive.py" <<'PY'
import os, subprocess, sys, time, statistics

studio, work, part, repeats = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
passes = int(os.environ.get("SCROLL_PASSES", "4"))
project = os.path.join(work, part)
status = os.path.join(work, "status-" + part)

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

def wait(condition, limit=120.0, what="the studio"):
    end = time.time() + limit
    while time.time() < end:
        s = read()
        if s and "frame" in s and condition(s):
            return s
        time.sleep(0.002)
    raise SystemExit("timed out waiting for %s" % what)

def key(*names):
    subprocess.run(["xdotool", "key"] + list(names), check=True)

def start(args):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    # The recovery file lies beside the runtime folder: one folder per part.
    proc = subprocess.Popen([studio, "--project", project, "--runtime-data", os.path.join(work, "run-" + part, "data"),
                             "--status-file", status] + args, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    wait(lambda s: s.get("prerolling") == ["0"] and "grid" in s, 300, "the first frames")
    win = subprocess.run(["xdotool", "search", "--name", "^Kelmiraput Studio$"], capture_output=True,
                         text=True).stdout.split()[0]
    for attempt in range(3):
        time.sleep(1.0)
        subprocess.run(["xdotool", "windowfocus", "--sync", win], capture_output=True)
        if read()["grid"][2] != "1":
            key("g")
        try:
            wait(lambda s: s["grid"][2] == "1", 20, "the grid's keyboard")
            return proc, win
        except SystemExit:
            pass
    raise SystemExit("G never gave the grid the keyboard")

def typing():
    proc, win = start(["--size", "1280x720", "--preview", "half", "--preroll", "0.25", "--row", "600"])
    try:
        for _ in range(60):
            s = read()
            if s["grid"][1] == "brightness":
                break
            before = s["grid"][1]
            key("Right")
            wait(lambda s: s["grid"][1] != before, what="the cursor")
        else:
            raise SystemExit("no brightness column")
        size = read()["render_size"][0]
        times = []
        for n in range(repeats):
            text = "%.3f" % (0.41 + 0.01 * n)
            value = float(text)
            key(*[{".": "period"}.get(ch, ch) for ch in text])
            wait(lambda s: s["grid"][3] == text, what="the typed text")
            sent = time.time()
            key("Return")
            s = wait(lambda s: abs(float(s["uniforms"].get(("postproc", "brightness"), ["-1"])[0]) - value) < 1e-6
                     and s.get("prerolling") == ["0"], what="the typed value in the picture")
            times.append(float(s["time"][0]) - sent)
            time.sleep(0.3)
        print("typed value to picture, render %s (1280x720 window, half preview, paused):" % size)
        print("  median %.3f s   max %.3f s   (%d values: %s)" % (statistics.median(times), max(times), len(times),
              " ".join("%.3f" % t for t in times)), flush=True)
    finally:
        proc.terminate()
        proc.wait()

def scrolling():
    proc, win = start(["--size", "1920x1080", "--preview", "quarter", "--row", "0"])
    try:
        s = read()
        # The border left of the grid, dragged to the timeline's narrowest.
        left, top = float(s["grid_panel"][0]), float(s["grid_panel"][1])
        y = str(int(top + 60))
        subprocess.run(["xdotool", "mousemove", "--window", win, str(int(left - 3)), y], check=True)
        time.sleep(0.5)
        subprocess.run(["xdotool", "mousedown", "1"], check=True)
        time.sleep(0.5)
        for x in list(range(int(left - 3), 0, -300)) + [0]:
            subprocess.run(["xdotool", "mousemove", "--window", win, str(x), y], check=True)
            time.sleep(0.3)
        subprocess.run(["xdotool", "mouseup", "1"], check=True)
        time.sleep(1.0)
        wait(lambda s: float(s["grid_panel"][0]) < left - 100, 30, "the grid's border dragged")
        time.sleep(1.0)
        s = read()
        shown = int(s["grid_columns"][0]), int(s["grid_columns"][1])
        if shown[0] < shown[1]:
            raise SystemExit("only %d of %d tracks in view: the figure is for all of them" % shown)
        # Over the grid's cells, then the wheel.
        panel = [float(v) for v in s["grid_panel"]]
        subprocess.run(["xdotool", "mousemove", "--window", win, str(int(panel[0] + panel[2] * 0.6)),
                        str(int(panel[1] + panel[3] * 0.7))], check=True)
        time.sleep(0.5)
        rows = int(s["grid_rows"][0])
        notches = rows // 8 + 2
        print("the grid scrolled through rows 0 to %d, %d of %d tracks in view at once, %d notches of the wheel "
              "a pass, down and up in turn:" % (rows - 1, shown[0], shown[1], notches))
        every = []
        for scroll in range(passes):
            down = scroll % 2 == 0
            first = int(read()["frame"][0])
            build, drawing, frames = [], [], set()
            scroller = subprocess.Popen(["xdotool", "click", "--repeat", str(notches), "--delay", "15",
                                         "5" if down else "4"])
            started = time.time()
            while True:
                s = read()
                if s and "ui_ms" in s and int(s["frame"][0]) > first and s["frame"][0] not in frames:
                    frames.add(s["frame"][0])
                    build.append(float(s["ui_ms"][0]))
                    drawing.append(float(s["ui_ms"][2]))
                if scroller.poll() is not None and time.time() > started + 1 and s.get("grid_view", [""])[0] != "":
                    view_first, view_rows = int(s["grid_view"][0]), int(s["grid_view"][1])
                    if (view_first + view_rows >= rows) if down else view_first == 0:
                        break
                if time.time() > started + 900:
                    raise SystemExit("the grid never reached the %s row" % ("last" if down else "first"))
                time.sleep(0.001)
            total = [b + d for b, d in zip(build, drawing)]
            every += total
            print("  pass %d (%s), %d frames in %.1f s: build median %.2f max %.2f ms, GL drawing median %.2f "
                  "max %.2f ms, UI frame max %.2f ms, %d over 50 ms"
                  % (scroll + 1, "down" if down else "up", len(frames), time.time() - started,
                     statistics.median(build), max(build), statistics.median(drawing), max(drawing), max(total),
                     sum(1 for t in total if t > 50.0)), flush=True)
            time.sleep(0.5)
        print("  all %d passes, %d frames: UI frame (build + drawing) median %.2f ms   max %.2f ms   over 50 ms: %d"
              % (passes, len(every), statistics.median(every), max(every), sum(1 for t in every if t > 50.0)),
              flush=True)

        # For comparison: the same window with the grid hidden, the lanes
        # scrolled by the wheel as many frames.
        key("ctrl+g")
        time.sleep(1.0)
        first = int(read()["frame"][0])
        build, drawing, frames = [], [], set()
        subprocess.run(["xdotool", "mousemove", "--window", win, "1200", str(int(panel[1] + panel[3] * 0.7))],
                       check=True)
        scroller = subprocess.Popen(["xdotool", "click", "--repeat", str(notches), "--delay", "15", "5"])
        while scroller.poll() is None or len(frames) < 3:
            s = read()
            if s and "ui_ms" in s and int(s["frame"][0]) > first and s["frame"][0] not in frames:
                frames.add(s["frame"][0])
                build.append(float(s["ui_ms"][0]))
                drawing.append(float(s["ui_ms"][2]))
            time.sleep(0.001)
        print("the grid hidden, the timeline's lanes scrolled (%d frames seen):" % len(frames))
        print("  UI build: median %.2f ms   max %.2f ms" % (statistics.median(build), max(build)))
        print("  GL drawing the UI: median %.2f ms   max %.2f ms" % (statistics.median(drawing), max(drawing)),
              flush=True)
    finally:
        proc.terminate()
        proc.wait()

{"typing": typing, "scrolling": scrolling}[part]()
PY

echo "studio row grid; machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
python=$(command -v python3)
[ -n "${SKIP_TYPING:-}" ] || xvfb-run -a -s "-screen 0 1280x720x24 -noreset" "$python" "$work/drive.py" "$build/bin/kelmiraput-studio" "$work" typing "$repeats"
[ -n "${SKIP_SCROLLING:-}" ] || xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$python" "$work/drive.py" "$build/bin/kelmiraput-studio" "$work" scrolling "$repeats"
