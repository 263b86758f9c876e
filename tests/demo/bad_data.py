#!/usr/bin/env python3
"""Runs the real show on copies of its data folder, each with one thing broken,
and checks that it fails the way it promises and no worse.

- An image that is missing or does not decode ends the show with the file
  exception, uncaught: SIGABRT after the run-time prints what(), the log lines
  before it already on standard output.
- A tune that can't be opened ends it the same way with "Failed to open tune.".
- A missing, unreadable or broken shader, or a program that does not link,
  is logged at ERROR (the file, then the program of both files) and the show
  plays on without that pass to exit 0.
- A missing, short or garbage track, or one whose rows stop rising, reads
  0.0 or the keys that were read soundly.
- A missing or garbage point cloud gives an empty or tolerant cloud.
No case may die by another signal or hang.

Usage (under an X display, cwd anywhere): bad_data.py BIN_DIR DRIVER_SH
BIN_DIR holds kelmiraput, tarnvel and data/; DRIVER_SH is dialog_driver.sh.
BAD_DATA_CASE=NAME runs one case (NAME,NAME... several); BAD_DATA_KEEP=1
keeps each case's folder. Another build of the show (the Windows one under
Wine) is checked with BAD_DATA_SHOW=PROGRAM (a command without arguments)
and BAD_DATA_ABORT_CODE=N, its exit code after an uncaught exception.
"""
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

BIN_DIR, DRIVER = sys.argv[1], sys.argv[2]
SHOW = os.environ.get("BAD_DATA_SHOW") or os.path.join(BIN_DIR, "kelmiraput")
# An uncaught exception ends the Linux show through SIGABRT; a Windows C
# run-time's abort() exits with 3 instead.
ABORT_CODE = int(os.environ.get("BAD_DATA_ABORT_CODE", -signal.SIGABRT))
TOOL = os.path.join(BIN_DIR, "tarnvel")
# Track "e" of every case never turns negative: a show that plays is ended
# by the close box CLOSE_AFTER seconds after its first frame began, so it
# gets frames however long a busy machine takes to build the scene (the
# music, which starts before the build, would have passed any row set here).
# Ending by "e" is kelmiraput_end_track's and whole_show's business.
KEEP_PLAYING = "0 0 hold\n"
CLOSE_AFTER = 1.0
RUN_LIMIT = 60  # seconds; the longest normal case takes about 8


# What each case breaks: functions of the case's data folder.

def remove(rel):
    return lambda data: os.remove(os.path.join(data, rel))


def truncate(rel, keep):
    """Keeps the first `keep` bytes (a fraction of the size if below 1)."""
    def apply(data):
        path = os.path.join(data, rel)
        size = os.path.getsize(path)
        with open(path, "r+b") as f:
            f.truncate(int(size * keep) if keep < 1 else keep)
    return apply


def write(rel, content):
    def apply(data):
        with open(os.path.join(data, rel), "wb") as f:
            f.write(content)
    return apply


def insert_syntax_error(rel):
    def apply(data):
        path = os.path.join(data, rel)
        with open(path) as f:
            text = f.read()
        # After the #version line, which must stay first.
        head, _, rest = text.partition("\n")
        with open(path, "w") as f:
            f.write(head + "\nthis is not GLSL;\n" + rest)
    return apply


def compile_track(rel, source):
    def apply(data):
        src = os.path.join(data, "track.txt")
        with open(src, "w") as f:
            f.write(source)
        subprocess.run([TOOL, "track", "compile", src, os.path.join(data, rel)], check=True)
        os.remove(src)
    return apply


def keys_file(*keys):
    """A track file of (row, value, type) keys, in the order given."""
    return struct.pack("<II", len(keys), 0) + b"".join(struct.pack("<ifb", *key) for key in keys)


def both(*steps):
    def apply(data):
        for step in steps:
            step(data)
    return apply


GARBAGE_TEXT = b"this is not a track\n"
# Each stage compiles; the link finds shade() declared but never defined.
LINK_FAILS = b"#version 330\nvec4 shade();\nout vec4 color;\nvoid main() { color = shade(); }\n"
NOISE = bytes(random.Random(11).randrange(256) for _ in range(30000))


def run_show(work, close_after):
    """Starts the show in `work`, presses Enter in its dialog and waits for its
    end. A show that gets to its first frame is expected to keep running: the
    window's close box is used `close_after` seconds after that frame began.
    Returns the exit code (None if it hung) and whether the show still ran
    when the close box was due (None if it never drew a frame)."""
    out = open(os.path.join(work, "show.out"), "w")
    err = open(os.path.join(work, "show.err"), "w")
    show = subprocess.Popen([SHOW], cwd=work, stdout=out, stderr=err)
    subprocess.run(["sh", "-c", '. "$0"; start_show', DRIVER], check=False)
    running_at_close = None
    deadline = time.monotonic() + RUN_LIMIT
    while show.poll() is None and not first_frame(read(work, "show.out")):
        if time.monotonic() > deadline:
            break
        time.sleep(0.1)
    if first_frame(read(work, "show.out")):
        time.sleep(close_after)
        running_at_close = show.poll() is None
        if running_at_close:
            subprocess.run(["sh", "-c", '. "$0"; close_box "$(show_window 5)"', DRIVER], check=False)
    try:
        code = show.wait(timeout=RUN_LIMIT)
    except subprocess.TimeoutExpired:
        show.kill()
        show.wait()
        code = None
    out.close()
    err.close()
    return code, running_at_close


def read(work, name):
    with open(os.path.join(work, name), encoding="utf-8", errors="replace") as f:
        return f.read()


def first_frame(log):
    # The first frame looks up every uniform once ("name -> location").
    return " -> " in log


def eval_track(path, rows):
    result = subprocess.run([TOOL, "track", "eval", path] + [str(r) for r in rows],
                            capture_output=True, text=True, check=True)
    return [float(v) for v in result.stdout.split()]


# Expectations: each returns a list of problems (empty when all is well).

def plays_to_end(extra=None):
    def check(case, code, out, err, data):
        problems = []
        if code != 0:
            problems.append(f"exit {code}, expected 0")
        if not first_frame(out):
            problems.append("no frame was drawn")
        if extra:
            problems += extra(out, data)
        return problems
    return check


def no_error_lines(out, data):
    lines = [l for l in out.splitlines() if l.startswith("ERROR")]
    return [f"unexpected {l!r}" for l in lines]


def aborts(exception, message, last_lines):
    """Uncaught `exception` with `message`; standard output ends with the log
    lines matched by `last_lines(out_lines)`."""
    def check(case, code, out, err, data):
        problems = []
        if code != ABORT_CODE:
            problems.append(f"exit {describe(code)}, expected {describe(ABORT_CODE)}")
        if f"terminate called after throwing an instance of '{exception}'" not in err:
            problems.append(f"no uncaught {exception} on stderr")
        if f"  what():  {message}\n" not in err.replace("\r\n", "\n"):
            problems.append(f"what() is not {message!r}")
        if first_frame(out):
            problems.append("frames were drawn")
        problems += last_lines(out.splitlines())
        return problems
    return check


def image_log_ends(path):
    """The log stops at the loader's line for the image, flushed before the
    abort. (Whether the half-built texture's destructor still logs depends on
    whether the run-time unwinds before it terminates: ours does not.)"""
    def check(lines):
        marker = f'DEBUG - Loading image "{path}"'
        if marker not in lines:
            return [f"no {marker!r} line"]
        tail = lines[lines.index(marker) + 1:]
        if any(l != "DEBUG - ~Texture()" for l in tail):
            return [f"after the image line the log goes on with {tail[:5]!r}"]
        return []
    return check


def tune_log_ends(lines):
    # The tune is opened before the demo is built: nothing of it is logged.
    return ["the demo was built"] if "DEBUG - Hello Demo::Demo!" in lines else []


def shader_logged(path, stage_error, reason):
    """The fragment stage's compile line; then `stage_error` (the start of the
    one ERROR record the stage gives, None for none; GL's compiler log may run
    over several lines); then, instead of "Linked.", the program's one ERROR
    line naming both files with a reason that contains `reason`. No other
    ERROR record."""
    def check(out, data):
        lines = out.splitlines()
        marker = f"DEBUG - Compiling shader from file {path}"
        if marker not in lines:
            return [f"no {marker!r} line"]
        start = lines.index(marker)
        program = f"ERROR - Program of {path} and ./data/shaders/trivial.vs not linked: "
        ends = [i for i in range(start, len(lines)) if lines[i].startswith(program)]
        if not ends:
            return [f"no {program!r} line after the compile line"]
        end = ends[0]
        problems = []
        if reason not in lines[end][len(program):]:
            problems.append(f"{lines[end]!r} does not give {reason!r} as the reason")
        if "DEBUG - Linked." in lines[start:end]:
            problems.append("'Linked.' logged for the program")
        logged = [l for l in lines[start:end] if l.startswith("ERROR")]
        expected = [] if stage_error is None else [stage_error]
        if len(logged) != len(expected) or not all(l.startswith(e) for l, e in zip(logged, expected)):
            problems.append(f"{logged!r} between the compile line and the program's line, "
                            f"expected {expected!r}")
        others = [l for l in lines if l.startswith("ERROR")]
        if len(others) != len(logged) + 1:
            problems.append(f"other ERROR lines: {others!r}")
        return problems
    return check


def track_reads(rel, rows, expected):
    """The show's loader and evaluator (through the track tool) give
    `expected` at `rows` for the broken file."""
    def check(out, data):
        got = eval_track(os.path.join(data, rel), rows)
        if got != expected:
            return [f"{rel} evaluates to {got} at rows {rows}, expected {expected}"]
        return []
    return check


def cloud_has_one_point_per_line(rel):
    def check(out, data):
        path = os.path.join(data, rel)
        with open(path, "rb") as f:
            content = f.read()
        lines = content.count(b"\n") + (0 if content.endswith(b"\n") else 1)
        result = subprocess.run([TOOL, "points", path], capture_output=True)
        if result.returncode != 0:
            return [f"tarnvel points refused {rel}: {result.stderr!r}"]
        points = result.stdout.count(b"\n")
        if points != lines:
            return [f"{rel}: {points} points from {lines} lines"]
        return []
    return check


def describe(code):
    if code is None:
        return "none (hung)"
    if code < 0:
        return signal.Signals(-code).name
    return str(code)


# (name, what is broken, expectation, seconds from the first frame to the
# close box if not CLOSE_AFTER)
CASES = [
    ("intact data", None, plays_to_end(no_error_lines), None),
    ("missing image", remove("img/foo.png"),
     aborts("Tarnvel::TFileException", 'Failed to open file "./data/img/foo.png"',
            image_log_ends("./data/img/foo.png")), None),
    ("truncated PNG", truncate("img/zo-logo.png", 0.5),
     aborts("Tarnvel::TFileException", 'Failed to open file "./data/img/zo-logo.png"',
            image_log_ends("./data/img/zo-logo.png")), None),
    ("text file named .png", write("img/zo-cred.png", b"not a picture\n"),
     aborts("Tarnvel::TFileException", 'Failed to open file "./data/img/zo-cred.png"',
            image_log_ends("./data/img/zo-cred.png")), None),
    ("missing shader", remove("shaders/bleh.fs"),
     plays_to_end(shader_logged("./data/shaders/bleh.fs",
                                'ERROR - Failed to read shader file "./data/shaders/bleh.fs"',
                                "the fragment stage did not build")), None),
    ("shader syntax error", insert_syntax_error("shaders/postproc.fs"),
     plays_to_end(shader_logged("./data/shaders/postproc.fs", "ERROR - ",
                                "the fragment stage did not build")), None),
    ("shader that compiles but does not link", write("shaders/postproc.fs", LINK_FAILS),
     plays_to_end(shader_logged("./data/shaders/postproc.fs", None, "shade")), None),
    # Without "e" the show runs until the window is closed: for a while.
    ("missing end track", remove("science/sync_e.track"), plays_to_end(), 4),
    ("missing camera track", remove("science/sync_fov.track"), plays_to_end(), None),
    # The third key (row 120, value -5, which would end the show) is cut
    # short: the two read keys are used.
    ("truncated track",
     both(compile_track("science/sync_e.track", KEEP_PLAYING + "96 2 hold\n120 -5 hold\n"),
          truncate("science/sync_e.track", 8 + 9 * 3 - 4)),
     plays_to_end(track_reads("science/sync_e.track", [0, 100, 200], [0.0, 2.0, 2.0])), None),
    # The repeated row 96 once made "e" infinite just after it and -5 from
    # row 97, which would end the show before its close box: the keys before
    # the repeat hold, and the show plays on.
    ("track with a repeated row",
     write("science/sync_e.track", keys_file((0, 0.0, 0), (96, 2.0, 1), (96, -5.0, 0))),
     plays_to_end(track_reads("science/sync_e.track", [0, 96, 96.5, 200], [0.0, 2.0, 2.0, 2.0])), None),
    # "this is " is the count (huge), "not a tr" + "a" one key, "ack\n" too
    # short for a second: the one key's value holds everywhere.
    ("garbage track", write("science/sync_camx.track", GARBAGE_TEXT),
     plays_to_end(track_reads("science/sync_camx.track", [0, 1e6],
                              [struct.unpack("<f", b"a tr")[0]] * 2)), None),
    ("missing point cloud", remove("raw/mies5k.txt"), plays_to_end(), None),
    ("garbage point cloud", write("raw/jooh.txt", NOISE),
     plays_to_end(cloud_has_one_point_per_line("raw/jooh.txt")), None),
    ("missing tune", remove("selvo_02.mp3"),
     aborts("Tarnvel::Texception", "Failed to open tune.", tune_log_ends), None),
    ("text file named .mp3", write("selvo_02.mp3", b"ID3 but no frames, just text\n" * 40),
     aborts("Tarnvel::Texception", "Failed to open tune.", tune_log_ends), None),
]


def main():
    only = [name for name in os.environ.get("BAD_DATA_CASE", "").split(",") if name]
    failures = 0
    for name, breakage, expectation, close_after in CASES:
        if only and name not in only:
            continue
        work = tempfile.mkdtemp(prefix="bad-data-")
        try:
            data = os.path.join(work, "data")
            shutil.copytree(os.path.join(BIN_DIR, "data"), data)
            compile_track("science/sync_e.track", KEEP_PLAYING)(data)
            if breakage:
                breakage(data)
            started = time.monotonic()
            code, running = run_show(work, CLOSE_AFTER if close_after is None else close_after)
            took = time.monotonic() - started
            out, err = read(work, "show.out"), read(work, "show.err")
            problems = expectation(name, code, out, err, data) if code is not None else \
                [f"still running after {RUN_LIMIT} s"]
            if running is False:
                problems.append(f"ended by itself before the close box ({describe(code)})")
            status = "ok  " if not problems else "FAIL"
            print(f"{status} {name}: exit {describe(code)} in {took:.1f} s", flush=True)
            for problem in problems:
                print(f"       {problem}")
            if problems:
                failures += 1
                print("       last log lines: " + " | ".join(out.splitlines()[-6:]))
                print("       stderr: " + " | ".join(
                    l for l in err.splitlines() if not l.startswith("ALSA"))[-400:])
        finally:
            if os.environ.get("BAD_DATA_KEEP"):
                print(f"       kept {work}")
            else:
                shutil.rmtree(work, ignore_errors=True)
    total = len(CASES) if not only else len(only)
    print(f"bad data: {total - failures} of {total} cases as promised")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
