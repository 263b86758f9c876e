"""Reads a memcheck XML report and sorts its errors into the project's and
the rest (GL driver, X, system libraries). Prints a summary of both and the
stacks of the project's; exits 1 when there is any, 2 when the report is
missing or unfinished."""
import os
import sys
import xml.etree.ElementTree as ET

# Frames in these objects are the runtime under everything, never the place
# an error is attributed to (memcpy, operator new, the C++ library).
RUNTIME = ("vgpreload_memcheck", "libc.so", "libstdc++.so", "ld-linux", "libm.so")


def frames(stack, source_root):
    out = []
    for frame in stack.findall("frame") if stack is not None else []:
        obj = frame.findtext("obj", "")
        directory = frame.findtext("dir", "")
        out.append({
            "fn": frame.findtext("fn", "?"),
            "obj": obj,
            "file": os.path.join(directory, frame.findtext("file", "")) if directory else "",
            "line": frame.findtext("line", ""),
            "ours": bool(directory) and os.path.realpath(directory).startswith(source_root + os.sep)
                    and "/build" not in os.path.realpath(directory)[len(source_root):],
        })
    return out


def blamed_on_us(stack):
    """Whether the innermost frame outside the runtime is in our sources."""
    blamed = next((f for f in stack if not any(r in f["obj"] for r in RUNTIME)), None)
    return blamed is not None and blamed["ours"]


def main():
    path, source_root = sys.argv[1], os.path.realpath(sys.argv[2])
    try:
        report = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as error:
        print(f"valgrind report: cannot read {path}: {error}")
        return 2
    ours, others = [], []
    for error in report.findall("error"):
        kind = error.findtext("kind", "?")
        stacks = error.findall("stack")
        stack = frames(stacks[0] if stacks else None, source_root)
        is_ours = blamed_on_us(stack)
        # An invalid access inside a block that our code allocated itself.
        if not is_ours and kind.startswith("Invalid") and len(stacks) > 1:
            is_ours = blamed_on_us(frames(stacks[1], source_root))
        (ours if is_ours else others).append((error, kind, stack))
    print(f"valgrind report: {len(ours)} error(s) in the project's code, "
          f"{len(others)} elsewhere (driver and libraries)")
    for error, kind, stack in others[:10]:
        where = next((f"{f['fn']} ({os.path.basename(f['obj'])})" for f in stack), "?")
        print(f"  elsewhere: {kind} in {where}")
    for error, kind, stack in ours:
        what = error.findtext("what") or error.findtext("xwhat/text") or kind
        print(f"OURS: {kind}: {what}")
        for f in stack[:15]:
            print(f"    {f['fn']} {f['file']}:{f['line']} ({os.path.basename(f['obj'])})")
        aux = error.findtext("auxwhat") or error.findtext("xauxwhat/text")
        if aux:
            print(f"  {aux}")
    if report.find("status[state='FINISHED']") is None:
        print("valgrind report: the run did not finish")
        return 2
    return 1 if ours else 0


if __name__ == "__main__":
    sys.exit(main())
