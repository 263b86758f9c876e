// libFuzzer target: the bytes are a track file. They are loaded through the
// device record's file hooks (a fake file over the bytes, so no disk I/O per
// run) and the track is evaluated at ordinary, fractional, negative and huge
// rows. Beyond the sanitizers it checks that the loader keeps exactly the
// whole keys the file holds up to the first row that does not rise, decodes
// them byte for byte, closes what it opens, and that the evaluator agrees
// with a plain linear-scan evaluation. Built by tests/fuzz/build.
#include "sync/SyncDeviceRecord.hpp"
#include "sync/SyncKey.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

using Tarnvel::SyncKey;
using Tarnvel::SyncKeyType;

namespace {

struct FakeFile {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t offset = 0;
    int opens = 0;
    int closes = 0;
};

FakeFile fake;
char fakeHandle;   // its address stands for the open FILE

FILE* handle() { return reinterpret_cast<FILE*>(&fakeHandle); }

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "track file fuzzer: %s\n", what);
        std::abort();
    }
}

FILE* fakeOpen(const char* path, const char* mode)
{
    check(std::strcmp(mode, "rb") == 0, "track file not opened \"rb\"");
    check(std::strcmp(path, "fuzz/sync_t.track") == 0, "unexpected track path");
    ++fake.opens;
    fake.offset = 0;
    return handle();
}

// As fread: whole items are counted, a partial item's bytes are still consumed.
size_t fakeRead(void* destination, size_t itemSize, size_t itemCount, FILE* file)
{
    check(file == handle(), "read from a file that was not opened");
    check(fake.closes < fake.opens, "read after close");
    const size_t wanted = itemSize * itemCount;
    const size_t got = std::min(wanted, fake.size - fake.offset);
    std::memcpy(destination, fake.data + fake.offset, got);
    fake.offset += got;
    return itemSize == 0 ? 0 : got / itemSize;
}

int fakeClose(FILE* file)
{
    check(file == handle(), "closed a file that was not opened");
    ++fake.closes;
    return 0;
}

uint32_t littleEndian32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8)
        | (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// The obvious evaluation: the last key at or before floor(row) by a linear
// scan in double precision (no integer conversion of the row at all).
double linearScanValue(const SyncKey* keys, int32_t count, double row)
{
    if (count <= 0) {
        return 0.0;
    }
    const double whole = std::floor(row);
    int32_t k = -1;
    for (int32_t i = 0; i < count && keys[i].row <= whole; ++i) {
        k = i;
    }
    if (k < 0) {
        return keys[0].value;
    }
    if (k == count - 1) {
        return keys[count - 1].value;
    }
    const SyncKey& a = keys[k];
    const SyncKey& b = keys[k + 1];
    const double t = (row - a.row) / static_cast<double>(static_cast<int64_t>(b.row) - a.row);
    const double d = static_cast<float>(b.value - a.value);
    switch (a.type) {
    case SyncKeyType::Hold:
        return a.value;
    case SyncKeyType::Linear:
        return a.value + t * d;
    case SyncKeyType::Smoothstep:
        return a.value + ((3.0 - 2.0 * t) * (t * t)) * d;
    case SyncKeyType::Quadratic:
        return a.value + std::pow(t, 2.0) * d;
    }
    return 0.0;
}

bool same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fake = FakeFile {};
    fake.data = data;
    fake.size = size;

    Tarnvel::SyncDeviceRecord device("fuzz/sync");
    device.hooks.openFile = fakeOpen;
    device.hooks.readFile = fakeRead;
    device.hooks.closeFile = fakeClose;
    const Tarnvel::SyncTrackRecord* track = device.getTrack("t");
    check(device.getTrack("t") == track, "second request gave another record");
    check(fake.opens == 1 && fake.closes == 1, "file not opened and closed exactly once");

    // Exactly the whole keys the file holds, up to the count it states and
    // up to (not including) the first whose row is not above the one before.
    int64_t expected = 0;
    if (size >= 8) {
        const int32_t declared = static_cast<int32_t>(littleEndian32(data));
        expected = std::min<int64_t>(std::max(declared, 0), static_cast<int64_t>((size - 8) / 9));
        for (int64_t i = 1; i < expected; ++i) {
            const uint8_t* key = data + 8 + 9 * static_cast<size_t>(i);
            if (static_cast<int32_t>(littleEndian32(key)) <= static_cast<int32_t>(littleEndian32(key - 9))) {
                expected = i;
                break;
            }
        }
    }
    check(track->keyCount == expected, "kept key count differs from the whole keys in the file");
    check((track->keys == nullptr) == (track->keyCount == 0), "key array and count disagree");

    const SyncKey* keys = track->keys.get();
    const int32_t count = track->keyCount;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* key = data + 8 + 9 * static_cast<size_t>(i);
        check(keys[i].row == static_cast<int32_t>(littleEndian32(key)), "row decoded wrongly");
        const uint32_t bits = littleEndian32(key + 4);
        check(std::memcmp(&keys[i].value, &bits, 4) == 0, "value decoded wrongly");
        check(static_cast<int32_t>(keys[i].type) == static_cast<int8_t>(key[8]), "type not sign-extended");
    }

    // Rows: fixed ones around zero and at the ends of (and beyond) the 32-bit
    // range, then around each of the first keys.
    std::vector<double> rows = {0.0, 0.5, -0.5, -1.0, 7.99, 1e300, -1e300,
                                2147483647.0, 2147483647.5, 2147483648.0,
                                -2147483648.0, -2147483648.5, -2147483649.0,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
    for (int32_t i = 0; i < count && i < 32; ++i) {
        const double row = keys[i].row;
        for (const double offset : {-1.0, -0.25, 0.0, 0.25, 0.5, 0.9975, 1.0}) {
            rows.push_back(row + offset);
        }
    }
    for (const double row : rows) {
        const double value = Tarnvel::evaluateSyncKeys(keys, count, row);
        const double expectedValue = linearScanValue(keys, count, row);
        if (!same(value, expectedValue)) {
            std::fprintf(stderr, "row %.17g: evaluated %.17g, linear scan %.17g\n", row, value,
                         expectedValue);
            check(false, "evaluation differs from the linear scan");
        }
    }
    // Not a number: no comparison (no order places it), but it must not fault.
    (void)Tarnvel::evaluateSyncKeys(keys, count, std::numeric_limits<double>::quiet_NaN());
    return 0;
}
