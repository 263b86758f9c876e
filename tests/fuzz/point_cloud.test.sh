#!/bin/sh
# Fuzzes the point-cloud reader for 20 seconds (see
# tests/fuzz/PointCloudFuzzer.cpp); passes with a note when clang++-14 or its
# fuzzer runtime is not installed.
set -u
status=0
"$SOURCE_DIR/tests/fuzz/run" point_cloud 20 "$BUILD_DIR/fuzz" || status=$?
if [ "$status" = 77 ]; then
    echo "SKIPPED: no clang++-14 with libFuzzer"
    exit 0
fi
exit "$status"
