#!/bin/sh
# Fuzzes the track file loader and evaluator for 20 seconds (see
# tests/fuzz/TrackFileFuzzer.cpp) from a fixed seed, so that a
# failure here reproduces with `FUZZ_SEED=1 tests/fuzz/run track_file 20`.
# Without clang++-14 or its fuzzer runtime it exits 77, which CTest reports
# as skipped (SKIP_RETURN_CODE), not as passed.
FUZZ_SEED=1 exec "$SOURCE_DIR/tests/fuzz/run" track_file 20 "$BUILD_DIR/fuzz"
