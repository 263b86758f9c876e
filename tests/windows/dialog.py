#!/usr/bin/env python3
"""The Windows setup dialog under Wine, checked from inside (dialog-probe.exe,
which links the show's dialog code and resources) and from outside (the
screen, real key presses and clicks, kelmiraput.exe's exit).

- Resources (of kelmiraput.exe, or of the probe before it exists): template
  101 control by control, bitmap 1592 byte for byte against the picture the
  GTK dialog shows, one manifest, asInvoker, no UI access, no common controls.
  Without the template the dialog returns -1 and leaves the record alone.
- In a Wine virtual desktop, which reports Wine's standard list of modes: the
  list holds exactly the 16:9 sizes at 32 bits of what EnumDisplaySettingsA
  reported, the controls sit where the template's dialog units put them, the
  screen shows the picture there pixel for pixel and the buttons' frames;
  Tab, Down, Space and Enter write the record.
- On the bare display (one 1920 x 1080 mode): the record's 1280 x 720 is
  listed anyway, marked and selected, and the open list is wide enough for
  the mark; Escape and a click on "RUV" (after a
  click that unchecks Vertical sync) end with 0 and leave the record alone.
- kelmiraput.exe: Escape and "RUV" end it with -1 (255) before any window of
  the show exists (Enter and the show are tests/windows/show.test.sh's).

Usage (under an X display): dialog.py WIN_BIN_DIR SOURCE_DIR
WIN_BIN_DIR holds dialog-probe.exe (and kelmiraput.exe with data\\ when the
show is built). WINEPREFIX must name a ready prefix; no other Wine program
may run in it meanwhile (the virtual desktop changes the modes it reports).
"""
import os
import re
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

WIN_BIN_DIR, SOURCE_DIR = sys.argv[1], sys.argv[2]
PROBE = os.path.join(WIN_BIN_DIR, "dialog-probe.exe")
SHOW = os.path.join(WIN_BIN_DIR, "kelmiraput.exe")
WAIT = 90  # seconds for a Wine process to show its dialog

# Window styles, as winuser.h has them.
WS_CHILD, WS_VISIBLE, WS_TABSTOP, WS_GROUP = 0x40000000, 0x10000000, 0x00010000, 0x00020000
WS_VSCROLL, WS_POPUP, WS_CAPTION, WS_SYSMENU = 0x00200000, 0x80000000, 0x00C00000, 0x00080000
DS_MODALFRAME, DS_CENTER, DS_SETFONT = 0x80, 0x800, 0x40
BS_PUSHBUTTON, BS_DEFPUSHBUTTON, BS_AUTOCHECKBOX = 0, 1, 3
SS_RIGHT, SS_BITMAP, CBS_DROPDOWNLIST = 2, 0xE, 3
CHILD = WS_CHILD | WS_VISIBLE
LABEL = CHILD | WS_GROUP | SS_RIGHT
BOX = CHILD | WS_TABSTOP | BS_AUTOCHECKBOX

# class, id, text, (x, y, w, h) in dialog units, style: in tab order.
CONTROLS = [
    ("BUTTON", 1, "Demo", (30, 242, 50, 14), CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON),
    ("BUTTON", 2, "RUV", (103, 242, 50, 14), CHILD | WS_TABSTOP | BS_PUSHBUTTON),
    ("STATIC", -1, "Resolution:", (29, 182, 65, 10), LABEL),
    ("COMBOBOX", 1001, "", (105, 180, 75, 125), CHILD | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST),
    ("STATIC", -1, "Fullscreen:", (29, 196, 65, 10), LABEL),
    ("BUTTON", 1003, "", (105, 196, 9, 10), BOX),
    ("STATIC", -1, "Vertical sync:", (29, 223, 65, 10), LABEL),
    ("BUTTON", 1005, "", (105, 223, 11, 10), BOX),
    ("STATIC", 1007, "#1592", (7, 7, 32, 30), CHILD | SS_BITMAP),
]
DIALOG = ('dialog ex=1 style=0x%08x exstyle=0x00000000 rect=0,0,201,263 menu="" class="" '
          'caption="Kelmiraput [X]" font=8,"Tahoma",0,0,0 controls=9'
          % (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT))
PICTURE = (280, 266)
DEFAULT_RECORD = "1280 720 32 0 1"  # width height bitsPerPixel windowed vsync

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def mul_div(a, b, c):
    """Win32 MulDiv for the non-negative values of a dialog: rounds half up."""
    return (a * b + c // 2) // c


# --- Resources ---------------------------------------------------------------

def template_lines():
    lines = [DIALOG]
    for i, (cls, cid, text, (x, y, w, h), style) in enumerate(CONTROLS, 1):
        lines.append('control %d class=%s id=%d text="%s" rect=%d,%d,%d,%d style=0x%08x exstyle=0x00000000'
                     % (i, cls, cid, text, x, y, w, h, style))
    return lines


def check_resources(work):
    module = SHOW if os.path.exists(SHOW) else PROBE
    name = os.path.basename(module)
    args = ["wine", PROBE, "resources"] + ([wine_path(SHOW)] if module == SHOW else []) + [wine_path(work)]
    out = subprocess.run(args, capture_output=True, text=True, timeout=WAIT).stdout.replace("\r", "")
    lines = out.splitlines()
    got = [line for line in lines if line.startswith(("dialog ", "control "))]
    expected = template_lines()
    check(got == expected, "%s: dialog template 101 as laid out" % name)
    for want, have in zip(expected, got + [""] * len(expected)):
        if want != have:
            print("     want %s\n     have %s" % (want, have))
    check([line for line in lines if line.startswith("manifest")] == ["manifest #1"],
          "%s: one manifest, resource 1" % name)

    check("without template: result -1 record %s" % DEFAULT_RECORD in lines,
          "a module without the template: the dialog cannot be created (-1), the record stays")

    picture = os.path.join(work, "picture.bmp")
    subprocess.run(["python3", os.path.join(SOURCE_DIR, "content/dialog/make-picture"), picture], check=True)
    dib_path = os.path.join(work, "1592.dib")
    dib = open(dib_path, "rb").read() if os.path.exists(dib_path) else b""
    header = tuple(int.from_bytes(dib[o:o + n], "little", signed=True)
                   for o, n in ((0, 4), (4, 4), (8, 4), (12, 2), (14, 2), (16, 4), (32, 4))) if dib else ()
    # size, width, height (positive: bottom-up), planes, bits, compression (BI_RGB), colours used
    check(len(dib) == 223480 and header == (40, 280, 266, 1, 24, 0, 0),
          "%s: bitmap 1592 is a 280 x 266 bottom-up 24-bit BI_RGB DIB of 223,480 bytes (%d bytes, header %s)"
          % (name, len(dib), header))
    check(dib == open(picture, "rb").read()[14:], "%s: bitmap 1592 is make-picture's picture" % name)

    manifest_path = os.path.join(work, "manifest.xml")
    manifest = ElementTree.parse(manifest_path).getroot() if os.path.exists(manifest_path) else None
    levels = [e.attrib for e in manifest.iter() if e.tag.endswith("requestedExecutionLevel")] if manifest else []
    dependencies = [e for e in manifest.iter() if e.tag.endswith("dependency")] if manifest else [None]
    check(levels == [{"level": "asInvoker", "uiAccess": "false"}] and not dependencies,
          "%s: manifest asks asInvoker without UI access and names no dependency (%s)" % (name, levels))


# --- The dialog on screen ----------------------------------------------------

class ProbeRun:
    """dialog-probe.exe show, in a Wine virtual desktop or on the bare display."""

    def __init__(self, work, label, desktop=None):
        self.out_path = os.path.join(work, label + ".out")
        command = ["wine"] + (["explorer", "/desktop=%s,%s" % desktop] if desktop else []) + [PROBE, "show"]
        self.process = subprocess.Popen(command, stdout=open(self.out_path, "w"), stderr=subprocess.DEVNULL)
        self.desktop = desktop

    def lines(self):
        return open(self.out_path, errors="replace").read().replace("\r", "").splitlines()

    def wait_ready(self):
        deadline = time.time() + WAIT
        while time.time() < deadline:
            if "ready" in self.lines() or self.process.poll() is not None:
                break
            time.sleep(0.1)
        return "ready" in self.lines()

    def report(self):
        """What the probe saw once the dialog was up."""
        lines = self.lines()
        modes = [tuple(int(v) for v in line.split()[1:]) for line in lines if line.startswith("mode ")]
        units = [int(v) for v in next(l for l in lines if l.startswith("units ")).split()[1:]]
        client = [int(v) for v in next(l for l in lines if l.startswith("client ")).split()[1:]]
        windows = []
        for line in lines:
            m = re.match(r'window (\S+) id=(-?\d+) style=0x(\w+) place=(-?\d+),(-?\d+),(\d+),(\d+)', line)
            if m:
                windows.append((m.group(1).upper(), int(m.group(2)), int(m.group(3), 16),
                                tuple(int(m.group(i)) for i in range(4, 8))))
        items = [line[5:] for line in lines if line.startswith("item ")]
        values = dict(line.split(" ", 1) for line in lines
                      if line.startswith(("selected ", "focus ", "dropped ")))
        checks = {int(l.split()[1]): int(l.split()[2]) for l in lines if l.startswith("check ")}
        return modes, units, client, windows, items, values, checks

    def finish(self):
        try:
            self.process.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return "none (no end in %d s)" % WAIT, None
        lines = self.lines()
        result = next((l.split()[1] for l in lines if l.startswith("result ")), None)
        record = next((l[7:] for l in lines if l.startswith("record ")), None)
        return result, record


def expected_items(modes, width=1280, height=720, depth=32):
    """The sizes a Win32 dialog offers: 16:9 (height = width * 9 >> 4) at the
    record's depth, one entry per run of equal sizes; the record's own size
    after them, marked, when none equals it."""
    sizes = []
    for w, h, bits, _ in modes:
        if bits == depth and h == ((w * 9) & 0xFFFFFFFF) >> 4 and (not sizes or sizes[-1] != (w, h)):
            sizes.append((w, h))
    items = ["%d x %d" % s for s in sizes]
    if (width, height) not in sizes:
        sizes.append((width, height))
        items.append("%d x %d (not a display mode)" % (width, height))
    return items, max(i for i, s in enumerate(sizes) if s == (width, height))


def check_layout(label, units, client, windows):
    bx, by = units

    def pixels(x, y, w, h):
        return (mul_div(x, bx, 4), mul_div(y, by, 8), mul_div(w, bx, 4), mul_div(h, by, 8))

    check(bx > 0 and by > 0 and client[2:] == list(pixels(0, 0, 201, 263)[2:]),
          "%s: client area %dx%d is 201 x 263 dialog units at base units %d, %d"
          % (label, client[2], client[3], bx, by))
    check([(c, i) for c, i, _, _ in windows] == [(c[0], c[1]) for c in CONTROLS],
          "%s: the nine controls in tab order" % label)
    for (cls, cid, text, rect, _), (_, _, _, place) in zip(CONTROLS, windows):
        want = pixels(*rect)
        if cid == 1007:
            want = want[:2] + PICTURE  # the picture control takes the bitmap's size
        if cls == "COMBOBOX":
            place = place[:3] + (want[3],)  # a drop-down list's window is as high as its edit line
        check(place == want, "%s: %s %d \"%s\" at %s pixels (template %s)" % (label, cls, cid, text, place, want))


def screenshot(work, name, window="root"):
    """A window (or the screen) as rows of (r, g, b); also kept as NAME.png."""
    png = os.path.join(work, name + ".png")
    subprocess.run(["import", "-window", window, png], check=True)
    size = subprocess.run(["identify", "-format", "%w %h", png], capture_output=True, text=True, check=True)
    width, height = (int(v) for v in size.stdout.split())
    pixels = subprocess.run(["convert", png, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]


def picture_rows(work):
    """make-picture's pixels, top row first, as (r, g, b)."""
    data = open(os.path.join(work, "picture.bmp"), "rb").read()[54:]
    w, h = PICTURE
    stride = w * 3
    rows = []
    for y in range(h - 1, -1, -1):
        row = data[y * stride:(y + 1) * stride]
        rows.append([(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]) for x in range(w)])
    return rows


def check_screen(label, work, screen, client, windows):
    ox, oy = client[0], client[1]
    face = screen[oy + 2][ox + 2]
    place = {cid: p for _, cid, _, p in windows}
    px, py, pw, ph = place[1007]
    shown = [row[ox + px:ox + px + pw] for row in screen[oy + py:oy + py + ph]]
    art = picture_rows(work)
    differing = sum(a != b for r1, r2 in zip(shown, art) for a, b in zip(r1, r2))
    check(len(shown) == PICTURE[1] and differing == 0,
          "%s: the screen shows the picture at %d, %d pixel for pixel (%d pixels differ)"
          % (label, px, py, differing))
    for cid in (1, 2):
        x, y, w, h = place[cid]
        x, y = ox + x, oy + y
        dark = lambda p: sum(p) < sum(face) - 150
        bottom = [screen[y + h - 1][i] for i in range(x + 2, x + w - 2)]
        outside = [screen[y + h + 1][i] for i in range(x, x + w)] + [screen[j][x - 2] for j in range(y, y + h)]
        inside = [screen[j][i] for j in range(y + 3, y + h - 3) for i in range(x + 3, x + w - 3)]
        check(all(dark(p) for p in bottom) and all(p == face for p in outside) and any(dark(p) for p in inside),
              "%s: button %d's frame and caption are drawn at its place" % (label, cid))


def desktop_run(work):
    """Wine's standard modes; Tab, Tab, Down, Tab, Space, Enter."""
    label = "virtual desktop"
    run = ProbeRun(work, "desktop", desktop=("kelmiraput", "1920x1080"))
    if not check(run.wait_ready(), "%s: the dialog came up" % label):
        run.process.kill()
        return
    modes, units, client, windows, items, values, checks = run.report()
    want, selected = expected_items(modes)
    check(len(modes) > 3 and items == want and int(values["selected"]) == selected,
          "%s: the list %s, item %s selected, from %d modes reported" % (label, items, values["selected"], len(modes)))
    check(checks == {1003: 1, 1005: 1} and values["focus"] == "1",
          "%s: Fullscreen and Vertical sync checked, focus on Demo" % label)
    check_layout(label, units, client, windows)
    desk = subprocess.run(["xdotool", "search", "--name", "^kelmiraput - Wine desktop$"],
                          capture_output=True, text=True).stdout.split()
    if check(bool(desk), "%s: the desktop window" % label):
        screen = screenshot(work, "desktop", desk[0])
        check_screen(label, work, screen, client, windows)
        subprocess.run(["xdotool", "windowfocus", "--sync", desk[0]])
        # Tab to the list, the next size down the list, Tab to Fullscreen and
        # uncheck it, Enter for the default button.
        subprocess.run(["xdotool", "key", "--delay", "150", "Tab", "Tab", "Down", "Tab", "space", "Return"])
    result, record = run.finish()
    chosen = want[selected + 1].split()
    check(result == "1" and record == "%s %s 32 1 1" % (chosen[0], chosen[2]),
          "%s: Enter ends with 1 and the record %s" % (label, record))


def find_dialog():
    deadline = time.time() + WAIT
    while time.time() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", r"^Kelmiraput \[X\]$"],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.1)
    return None


def bare_runs(work):
    """One 1920 x 1080 mode: the record's size listed anyway; Escape; RUV."""
    for way in ("Escape", "RUV"):
        label = "bare display, " + way
        run = ProbeRun(work, "bare-" + way)
        dialog = find_dialog()
        if not check(run.wait_ready() and dialog is not None, "%s: the dialog came up" % label):
            run.process.kill()
            continue
        modes, units, client, windows, items, values, checks = run.report()
        want, selected = expected_items(modes)
        check(items == want and want[-1] == "1280 x 720 (not a display mode)" and int(values["selected"]) == selected,
              "%s: the list %s, item %s selected" % (label, items, values["selected"]))
        dropped, _, widest = values["dropped"].split()
        check(int(dropped) >= int(widest) + 4,
              "%s: the open list (%s pixels) shows the whole of its widest item (%s)" % (label, dropped, widest))
        if way == "Escape":
            subprocess.run(["xdotool", "windowfocus", "--sync", dialog])
            subprocess.run(["xdotool", "key", "Escape"])
        else:
            place = {cid: p for _, cid, _, p in windows}
            for cid in (1005, 2):  # uncheck Vertical sync, then "RUV"
                x, y, w, h = place[cid]
                subprocess.run(["xdotool", "mousemove", str(client[0] + x + w // 2), str(client[1] + y + h // 2),
                                "click", "1"])
                time.sleep(0.3)
        result, record = run.finish()
        check(result == "0" and record == DEFAULT_RECORD,
              "%s: ends with 0, the record as it was (%s)" % (label, record))


# --- The show's executable ---------------------------------------------------

def show_runs(work):
    """kelmiraput.exe: Escape and "RUV" give -1 before any window of the show.
    (Enter and the show that follows are tests/windows/show.test.sh's.)"""
    for way, keys in (("Escape", ["Escape"]), ("RUV", ["Tab", "Return"])):
        label = "kelmiraput.exe, " + way
        out_path = os.path.join(work, "show-" + way + ".out")
        process = subprocess.Popen(["wine", SHOW], stdout=open(out_path, "w"), stderr=subprocess.STDOUT,
                                   cwd=WIN_BIN_DIR)
        dialog = find_dialog()
        if not check(dialog is not None, "%s: the dialog came up" % label):
            process.kill()
            continue
        subprocess.run(["xdotool", "windowfocus", "--sync", dialog])
        subprocess.run(["xdotool", "key", "--delay", "150"] + keys)
        try:
            code = process.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            process.kill()
            code = None
        shown = subprocess.run(["xdotool", "search", "--name", "^Tarnvel$"], capture_output=True, text=True).stdout
        output = open(out_path, errors="replace").read()
        check(code == 255 and not shown.strip() and " - " not in output,
              "%s: exit %s, no show window, no log line" % (label, code))


def main():
    # The modes Wine reports belong to the prefix's server: start on a quiet one.
    subprocess.run(["wineserver", "-w"])
    with tempfile.TemporaryDirectory(prefix="dialog-win.") as work:
        check_resources(work)
        bare_runs(work)
        desktop_run(work)
        # The virtual desktop's modes stay Wine's until its server is gone.
        subprocess.run(["wineserver", "-w"])
        if os.path.exists(SHOW):
            show_runs(work)
        else:
            print("kelmiraput.exe is not built: the show's own runs are left out")
        if os.environ.get("DIALOG_KEEP"):
            subprocess.run(["cp", "-r", work, os.environ["DIALOG_KEEP"]])
    print("%d failed" % len(failures) if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
