#!/usr/bin/env python3
"""Is what the show played (SDL's disk driver: 32-bit float stereo frames at
the tune's rate) the tune itself? The tune is decoded on Linux by ffmpeg
(a decoder of its own, so the figures differ in the last bits); the played
samples are lined up with it at the first sound, and then up to five
seconds of both must agree to within a part in a thousand (RMS of the
difference against the tune's RMS). Silence before the tune starts is
allowed; silence or noise instead of the tune, the wrong rate, swapped or
dropped channels, or a gap are not.

Usage: same_sound.py TUNE PLAYED.raw
"""
import array
import math
import subprocess
import sys

SECONDS = 5.0
LIMIT = 1e-3


def rate_of(tune):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                          "stream=sample_rate", "-of", "csv=p=0", tune],
                         capture_output=True, text=True, check=True).stdout
    return int(out.strip())


def decoded(tune, seconds):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", tune, "-t", str(seconds), "-f", "f32le",
                          "-ac", "2", "-"], capture_output=True, check=True).stdout
    samples = array.array("f")
    samples.frombytes(raw[:len(raw) // 8 * 8])
    return samples


def first_sound(samples, start=0):
    for i in range(start, len(samples)):
        if abs(samples[i]) > 0.01:
            return i // 2
    return None


def difference(played, tune, offset, frames):
    """Sum of squared differences over `frames` frames, tune frame f against
    played frame f + offset, and the tune's own sum of squares."""
    diff = energy = 0.0
    for n in range(2 * frames):
        t = tune[n]
        d = played[n + 2 * offset] - t
        diff += d * d
        energy += t * t
    return diff, energy


def main():
    tune_path, played_path = sys.argv[1], sys.argv[2]
    rate = rate_of(tune_path)
    played = array.array("f")
    with open(played_path, "rb") as f:
        data = f.read()
    played.frombytes(data[:len(data) // 8 * 8])
    tune = decoded(tune_path, SECONDS + 2)
    p0, t0 = first_sound(played), first_sound(tune)
    if p0 is None or t0 is None:
        print(f"no sound: played {len(played) // 2} frames, first sound at {p0}")
        return 1
    # Line up at the first sound, then look a little either side of it for
    # the best fit (the first loud sample may fall one way or the other).
    probe = min(4096, len(tune) // 2 - t0)
    best = None
    for shift in range(-32, 33):
        offset = p0 - t0 + shift
        if offset < 0 or 2 * (offset + t0 + probe) > len(played):
            continue
        diff, _ = difference(played[2 * t0:], tune[2 * t0:], offset, probe)
        if best is None or diff < best[0]:
            best = (diff, offset)
    if best is None:
        print("too little was played to compare")
        return 1
    offset = best[1]
    frames = min(int(SECONDS * rate), len(played) // 2 - offset, len(tune) // 2)
    if frames < rate:
        print(f"only {frames / rate:.2f} s of the tune were played")
        return 1
    diff, energy = difference(played, tune, offset, frames)
    relative = math.sqrt(diff / energy) if energy > 0 else float("inf")
    print(f"played: {len(played) // 2 / rate:.2f} s at {rate} Hz, the tune from {offset / rate:.3f} s on; "
          f"over {frames / rate:.2f} s the difference is {relative:.2e} of the tune (RMS)")
    return 0 if relative < LIMIT else 1


if __name__ == "__main__":
    sys.exit(main())
