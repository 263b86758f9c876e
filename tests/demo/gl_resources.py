#!/usr/bin/env python3
"""Checks from a traced run of the show (the output of `apitrace dump`) that
every GL object it creates is deleted by the end, while its context is still
current, except what lives for the whole run by design: the six framebuffers,
their six colour textures and six depth renderbuffers. Also flags a delete of
a name that is not alive (a second delete could hit an unrelated object that
got the name again).

Usage: gl_resources.py DUMP.txt
"""
import re
import sys

CALL = re.compile(r"^(\d+) (\w+)\((.*)\)(?: = (.*))?$")

# kind: (calls that create names through an output array, the delete call)
GENERATED = {
    "texture": (("glGenTextures", "glCreateTextures"), "glDeleteTextures", "textures"),
    "buffer": (("glGenBuffers", "glCreateBuffers"), "glDeleteBuffers", "buffers"),
    "renderbuffer": (("glGenRenderbuffers", "glCreateRenderbuffers"), "glDeleteRenderbuffers",
                     "renderbuffers"),
    "framebuffer": (("glGenFramebuffers", "glCreateFramebuffers"), "glDeleteFramebuffers",
                    "framebuffers"),
    "vertex array": (("glGenVertexArrays", "glCreateVertexArrays"), "glDeleteVertexArrays",
                     "arrays"),
}
# kind: (call returning the name, the delete call, its argument)
RETURNED = {
    "shader": ("glCreateShader", "glDeleteShader", "shader"),
    "program": ("glCreateProgram", "glDeleteProgram", "program"),
}
LIFELONG = 6  # framebuffers, and colour textures and renderbuffers attached to them


def names(args, field):
    """The names in `field = &7` or `field = {7, 8}`."""
    match = re.search(r"\b" + field + r" = (&\d+|\{[^}]*\})", args)
    return [int(n) for n in re.findall(r"\d+", match.group(1))] if match else []


def scalar(args, field):
    match = re.search(r"\b" + field + r" = (\d+)", args)
    return int(match.group(1)) if match else None


def check(lines):
    alive = {kind: {} for kind in list(GENERATED) + list(RETURNED)}  # name -> call number
    created = {kind: 0 for kind in alive}
    attached = {"texture": set(), "renderbuffer": set()}
    problems = []
    current = False
    swaps = 0

    def delete(kind, name, number):
        if name == 0:
            return
        if not current:
            problems.append(f"call {number}: {kind} {name} deleted with no current context")
        elif name not in alive[kind]:
            problems.append(f"call {number}: {kind} {name} deleted but not alive")
        alive[kind].pop(name, None)

    for line in lines:
        match = CALL.match(line)
        if not match:
            continue
        number, call, args, result = int(match.group(1)), match.group(2), match.group(3), match.group(4)
        if call in ("glXMakeCurrent", "glXMakeContextCurrent"):
            current = not re.search(r"\bctx = (NULL|0x0)\b", args)
        elif call in ("glXSwapBuffers", "eglSwapBuffers"):
            swaps += 1
        elif call in ("glFramebufferTexture", "glFramebufferTexture2D", "glNamedFramebufferTexture"):
            attached["texture"].add(scalar(args, "texture"))
        elif call in ("glFramebufferRenderbuffer", "glNamedFramebufferRenderbuffer"):
            attached["renderbuffer"].add(scalar(args, "renderbuffer"))
        for kind, (makers, deleter, field) in GENERATED.items():
            if call in makers:
                for name in names(args, field):
                    alive[kind][name] = number
                    created[kind] += 1
            elif call == deleter:
                for name in names(args, field):
                    delete(kind, name, number)
        for kind, (maker, deleter, field) in RETURNED.items():
            if call == maker and result and result.isdigit():
                alive[kind][int(result)] = number
                created[kind] += 1
            elif call == deleter:
                delete(kind, scalar(args, field), number)

    lifelong = {
        "framebuffer": set(alive["framebuffer"]),
        "texture": set(alive["texture"]) & attached["texture"],
        "renderbuffer": set(alive["renderbuffer"]) & attached["renderbuffer"],
    }
    for kind, kept in lifelong.items():
        if len(kept) != LIFELONG:
            problems.append(f"{len(kept)} {kind}s live for the whole run, expected {LIFELONG}: "
                            f"{sorted(kept)}")
    for kind, left in alive.items():
        for name, number in sorted(left.items()):
            if name not in lifelong.get(kind, set()):
                problems.append(f"{kind} {name} (created at call {number}) is never deleted")

    print("created: " + ", ".join(f"{count} {kind}s" for kind, count in created.items()))
    print(f"{swaps} frames; kept for the whole run: "
          + ", ".join(f"{len(kept)} {kind}s" for kind, kept in lifelong.items()))
    if swaps < 1:
        problems.append("no frame was drawn")
    if created["program"] == 0:
        problems.append("no program was created: is this a trace of the show?")
    return problems


def main():
    with open(sys.argv[1], encoding="utf-8", errors="replace") as dump:
        problems = check(dump)
    for problem in problems:
        print(problem)
    print("GL resources: " + ("all released but the lifelong targets" if not problems
                              else f"{len(problems)} problems"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
