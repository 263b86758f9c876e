#!/usr/bin/env python3
"""Checks the GL calls of a traced show run (the output of `apitrace dump`).

Every frame after the first must:
- create no GL object and query no uniform location,
- never call glUseProgram with the program that is already current,
- clear the window once and each of the five off-screen targets once,
- draw the particle clouds with two or three instanced calls and the five
  fullscreen passes with five plain draws,
- bind the framebuffers in the pass chain's order: the current state, blend,
  directional blur, blur and particle targets pushed (each bound after 0),
  then popped back through blur, directional blur, blend, the current state
  and finally the window.

Usage: check_frame_trace.py DUMP.txt [MIN_FRAMES]
"""
import re
import sys

CALL = re.compile(r"^(\d+) (\w+)\((.*)\)")


def parse(path):
    calls = []
    with open(path, encoding="utf-8", errors="replace") as dump:
        for line in dump:
            match = CALL.match(line)
            if match:
                calls.append((match.group(2), match.group(3)))
    return calls


def arg(args, name):
    match = re.search(r"\b" + name + r" = ([^,)]+)", args)
    return match.group(1) if match else None


def split_frames(calls):
    # GLFW presents a new window once by itself; the show's own start-up
    # begins where it binds its vertex array.
    start = next((i for i, c in enumerate(calls) if c[0] == "glBindVertexArray"), 0)
    frames, frame = [], []
    for call in calls[start:]:
        frame.append(call)
        if call[0] in ("glXSwapBuffers", "eglSwapBuffers"):
            frames.append(frame)
            frame = []
    return frames


def framebuffer_names(startup):
    names = []
    for name, args in startup:
        if name == "glGenFramebuffers":
            names += [int(n) for n in re.findall(r"\d+", args.split("framebuffers =")[1])]
    return names


def main():
    dump = sys.argv[1]
    min_frames = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    frames = split_frames(parse(dump))
    problems = []
    if len(frames) < min_frames + 1:
        print(f"only {len(frames)} frames traced, need {min_frames + 1}")
        return 1

    fbos = framebuffer_names(frames[0])
    if len(fbos) != 6:
        print(f"expected six framebuffers created at start-up, saw {fbos}")
        return 1
    particle, blur, dirblur, state0, state1, blend = fbos

    current_program = None
    for name, args in frames[0]:
        if name == "glUseProgram":
            current_program = arg(args, "program")

    for index, frame in enumerate(frames[1:], start=2):
        def report(text):
            problems.append(f"frame {index}: {text}")

        clears, instanced, plain, binds = [], 0, 0, []
        for name, args in frame:
            if re.match(r"gl(Gen|Create)[A-Z]", name):
                report(f"creates a GL object: {name}")
            elif name == "glGetUniformLocation":
                report(f"queries a uniform location: {args}")
            elif name == "glUseProgram":
                program = arg(args, "program")
                if program == current_program:
                    report(f"glUseProgram repeats the current program {program}")
                current_program = program
            elif name == "glClear":
                clears.append(arg(args, "mask"))
            elif name == "glDrawArraysInstanced":
                instanced += 1
            elif name == "glDrawArrays":
                plain += 1
            elif name == "glBindFramebuffer":
                binds.append(int(arg(args, "framebuffer")))

        window_clears = [m for m in clears if "GL_DEPTH_BUFFER_BIT" in m]
        target_clears = [m for m in clears if m == "GL_COLOR_BUFFER_BIT"]
        if len(window_clears) != 1 or len(target_clears) != 5 or len(clears) != 6:
            report(f"clears {clears}")
        if instanced not in (2, 3):
            report(f"{instanced} instanced draws")
        if plain != 5:
            report(f"{plain} fullscreen draws")

        # The frame numbering of the trace starts at the first frame the show
        # rendered; odd frames write state 0.
        current = state0 if index % 2 == 1 else state1
        expected = [0, current, 0, blend, 0, dirblur, 0, blur, 0, particle,
                    0, blur, 0, dirblur, 0, blend, 0, current, 0]
        if binds != expected:
            report(f"framebuffer binds {binds}, expected {expected}")

    if problems:
        print("\n".join(problems[:40]))
        return 1
    print(f"{len(frames) - 1} frames after the first checked: OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
