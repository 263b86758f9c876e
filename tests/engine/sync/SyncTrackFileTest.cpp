// Track files and the device record: the byte layout, lazy loading through
// the file hooks, and what damaged or odd files load as.
#include "sync/SyncDeviceRecord.hpp"
#include "sync/SyncTrackFile.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using Tarnvel::SyncDeviceRecord;
using Tarnvel::SyncKey;
using Tarnvel::SyncKeyType;
using Tarnvel::SyncTrackRecord;

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

// Writes the value little-endian, low byte first: 0x01020304 becomes 04 03 02 01.
void append32(Bytes& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<unsigned char>(value >> shift));
    }
}

// Each key takes 9 bytes with no padding: a 4-byte row, the float's bits in 4 bytes, and a 1-byte
// type. Three keys therefore take 27 bytes.
void appendKey(Bytes& bytes, int32_t row, float value, int8_t type)
{
    append32(bytes, static_cast<uint32_t>(row));
    uint32_t bits = 0;
    // memcpy copies the float's bit pattern so it is written unchanged.
    std::memcpy(&bits, &value, 4);
    append32(bytes, bits);
    bytes.push_back(static_cast<unsigned char>(type));
}

// A count field: low 4 bytes count, high 4 bytes whatever the file says.
Bytes header(uint32_t count, uint32_t high = 0)
{
    Bytes bytes;
    // The count goes in the low word and `high` fills the upper four bytes.
    append32(bytes, count);
    append32(bytes, high);
    return bytes;
}

void writeFile(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct TempDir {
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "synctrackXXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so the pattern string is the created path. The
        // destructor removes the directory with everything in it.
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

// Counting hooks: every file the device opens, and every read it makes.
std::vector<std::string> openedPaths;
int readCalls = 0;
int closeCalls = 0;

// The path is recorded before the open, so a failed open of a missing file still shows up in
// openedPaths.
FILE* countingOpen(const char* path, const char* mode)
{
    openedPaths.emplace_back(path);
    return std::fopen(path, mode);
}

// Counts calls and not bytes. A one-key file costs 4 reads: the count, then row, value and type.
size_t countingRead(void* destination, size_t size, size_t count, FILE* file)
{
    ++readCalls;
    return std::fread(destination, size, count, file);
}

int countingClose(FILE* file)
{
    ++closeCalls;
    return std::fclose(file);
}

class SyncTrackFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        openedPaths.clear();
        readCalls = 0;
        closeCalls = 0;
        // Each test gets a fresh record and counters, with all three file hooks counting.
        device.hooks.openFile = countingOpen;
        device.hooks.readFile = countingRead;
        device.hooks.closeFile = countingClose;
    }

    // The record's base path is dir/"sync", and tracks are found at dir/sync_<name>.track.
    fs::path trackPath(const std::string& name) const { return dir.path / ("sync_" + name + ".track"); }

    // dir is declared before device, so it exists when device's base path is built from it.
    TempDir dir;
    SyncDeviceRecord device {(dir.path / "sync").string()};
};

} // namespace

TEST_F(SyncTrackFileTest, ReadsLittleEndianPackedKeysAndIgnoresTheCountsHighBytes)
{
    // The high four bytes are non-zero on purpose, and only the low count of 3 may count.
    Bytes bytes = header(3, 0xdeadbeef);
    appendKey(bytes, -7, -0.25f, 1);
    appendKey(bytes, 0x01020304, 3.5f, 3);
    // The largest row, a tiny subnormal value, and a type byte of 0xff.
    appendKey(bytes, 0x7fffffff, 1e-45f, -1);
    // Bytes past the counted keys must be left unread.
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}); // never read
    writeFile(trackPath("cam"), bytes);

    SyncTrackRecord* track = device.getTrack("cam");

    ASSERT_EQ(track->keyCount, 3);
    EXPECT_EQ(track->name, "cam");
    EXPECT_EQ(track->keys[0].row, -7);
    EXPECT_EQ(track->keys[0].value, -0.25f);
    EXPECT_EQ(track->keys[0].type, SyncKeyType::Linear);
    EXPECT_EQ(track->keys[1].row, 0x01020304);
    EXPECT_EQ(track->keys[1].type, SyncKeyType::Quadratic);
    EXPECT_EQ(track->keys[2].row, 0x7fffffff);
    EXPECT_EQ(track->keys[2].value, 1e-45f);
    EXPECT_EQ(static_cast<int32_t>(track->keys[2].type), -1) << "the type byte is widened with its sign";

    // The writer the track tool uses lays out the same bytes.
    std::string encoded = Tarnvel::encodeSyncTrackFile(track->keys.get(), track->keyCount);
    // The encoder writes zero high bytes, followed by the same 27 key bytes that sit after the
    // 8-byte header.
    Bytes expected = header(3);
    expected.insert(expected.end(), bytes.begin() + 8, bytes.begin() + 8 + 27);
    EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), expected);
}

TEST_F(SyncTrackFileTest, LoadsEachTrackOnceByExactName)
{
    Bytes upper = header(1);
    appendKey(upper, 0, 1.0f, 0);
    writeFile(trackPath("Cam"), upper);
    Bytes lower = header(1);
    appendKey(lower, 0, 2.0f, 0);
    writeFile(trackPath("cam"), lower);

    SyncTrackRecord* first = device.getTrack("Cam");
    // Taken before the repeat lookup, which must be served from memory without further reads.
    int readsAfterFirst = readCalls;
    SyncTrackRecord* again = device.getTrack("Cam");
    // Lookups match names exactly, so "cam" loads its own file separately from "Cam".
    SyncTrackRecord* other = device.getTrack("cam");

    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    EXPECT_EQ(readsAfterFirst, 1 + 3) << "the count field, then row, value and type of one key";
    EXPECT_EQ(openedPaths, (std::vector<std::string> {trackPath("Cam").string(), trackPath("cam").string()}));
    EXPECT_EQ(closeCalls, 2);
    EXPECT_EQ(first->valueAt(0.0), 1.0);
    EXPECT_EQ(other->valueAt(0.0), 2.0);
    ASSERT_EQ(device.trackCount(), 2u);
    EXPECT_EQ(device.tracks[0].get(), first) << "tracks stay in request order";
    EXPECT_EQ(device.tracks[1].get(), other);
}

TEST_F(SyncTrackFileTest, MissingFileIsAnEmptyTrackReadingZero)
{
    SyncTrackRecord* track = device.getTrack("absent");

    // The empty record is kept, so a second lookup returns it without trying the file again.
    EXPECT_EQ(device.getTrack("absent"), track);
    EXPECT_EQ(openedPaths.size(), 1u) << "a missing file is not retried";
    EXPECT_EQ(readCalls, 0);
    EXPECT_EQ(closeCalls, 0);
    EXPECT_EQ(track->keyCount, 0);
    EXPECT_EQ(track->keys, nullptr);
    for (double row : {-5.0, 0.0, 0.5, 1e6}) {
        EXPECT_EQ(track->valueAt(row), 0.0) << "at row " << row;
    }
}

TEST_F(SyncTrackFileTest, DamagedFilesKeepOnlyWholeKeys)
{
    Bytes twoKeys;
    appendKey(twoKeys, 0, 1.0f, 1);
    appendKey(twoKeys, 10, 3.0f, 0);
    Bytes third;
    appendKey(third, 20, 99.0f, 0);

    // Joins the header, the keys and the first `extra` bytes of `more`. For example, extra 4 adds
    // only the third key's row, and extra 8 adds its row and value.
    auto with = [](Bytes head, const Bytes& keys, size_t extra, const Bytes& more) {
        head.insert(head.end(), keys.begin(), keys.end());
        head.insert(head.end(), more.begin(), more.begin() + static_cast<long>(extra));
        return head;
    };

    struct DamageCase {
        const char* what;
        Bytes bytes;
        // The number of whole keys expected to survive loading.
        int32_t keys;
    };
    const std::vector<DamageCase> cases = {
        {"an empty file", {}, 0},
        {"a file of 7 bytes", {3, 0, 0, 0, 0, 0, 0}, 0},
        {"a count field and nothing else", header(2), 0},
        {"a count of 3 with 2 keys and a row", with(header(3), twoKeys, 4, third), 2},
        {"a count of 3 with 2 keys, row and value but no type", with(header(3), twoKeys, 8, third), 2},
        {"a count of 3 with 2 whole keys", with(header(3), twoKeys, 0, third), 2},
        {"a negative count", with(header(0xffffffffu), twoKeys, 9, third), 0},
        {"the most negative count", with(header(0x80000000u), twoKeys, 0, third), 0},
        {"a count far beyond the file (no memory for it is taken)", with(header(0x7fffffffu), twoKeys, 0, third), 2},
        {"a count only in the ignored high bytes", with(header(0, 2), twoKeys, 0, third), 0},
        {"a count below the keys present", with(header(1), twoKeys, 9, third), 1},
    };

    // The index gives each case its own track name, so every case loads its own file instead of
    // hitting a cached record.
    for (size_t i = 0; i < cases.size(); ++i) {
        const DamageCase& c = cases[i];
        SCOPED_TRACE(c.what);
        std::string name = "damaged" + std::to_string(i);
        writeFile(trackPath(name), c.bytes);
        int closesBefore = closeCalls;

        SyncTrackRecord* track = device.getTrack(name.c_str());

        // A file that exists is opened and closed once even when it is empty or cut short.
        EXPECT_EQ(closeCalls, closesBefore + 1) << "the file is closed";
        ASSERT_EQ(track->keyCount, c.keys);
        if (c.keys == 0) {
            EXPECT_EQ(track->valueAt(15.0), 0.0);
        } else {
            // The last whole key rules after it: nothing unread leaks in.
            float last = c.keys == 1 ? 1.0f : 3.0f;
            // Row 25 lies past row 20 of the unread third key, whose value is 99, so that 99 would
            // appear here if the third key leaked in.
            EXPECT_EQ(track->valueAt(25.0), last);
            EXPECT_EQ(track->valueAt(1e6), last);
        }
    }
}

// Evaluation divides by the distance between neighbouring keys, so a row that
// repeats or falls gave infinity or NaN ("e" at NaN ends the show). Loading
// keeps the keys before the first such row, as it keeps the whole keys of a
// file cut short.
TEST_F(SyncTrackFileTest, KeysStopBeforeTheFirstRowNotAboveTheOneBefore)
{
    struct Key {
        int32_t row;
        float value;
        int8_t type;
    };
    struct OrderCase {
        const char* what;
        std::vector<Key> keys;
        int32_t kept;
        // (row, value) pairs the kept keys give.
        std::vector<std::pair<double, double>> values;
    };
    // The type bytes as this test names them: 1 interpolates towards the next key, and 0 holds the
    // value.
    const int8_t hold = 0;
    const int8_t linear = 1;
    // For "a falling row", keys (0, 1) and (10, 3) survive: row 5 gives 1 + (3 − 1)·0.5 = 2, and
    // row 15 holds the last value, 3.
    const std::vector<OrderCase> cases = {
        {"a repeated row", {{0, 1, linear}, {4, 2, linear}, {4, 3, hold}}, 2,
         {{2, 1.5}, {4, 2}, {4.5, 2}, {100, 2}}},
        {"a falling row, later rows rising again", {{0, 1, linear}, {10, 3, linear}, {5, 9, hold}, {20, 7, hold}},
         2, {{5, 2}, {7.5, 2.5}, {15, 3}, {25, 3}}},
        {"the first two rows equal", {{4, 1, linear}, {4, 2, hold}, {8, 3, hold}}, 1,
         {{0, 1}, {4, 1}, {4.5, 1}, {8, 1}}},
        {"the second row below the first", {{10, 1, linear}, {-10, 2, hold}}, 1, {{-20, 1}, {0, 1}, {20, 1}}},
        // Rows are signed: rising through zero is in order.
        {"negative rows rising", {{-8, 0, linear}, {-4, 4, linear}, {0, 0, hold}}, 3,
         {{-6, 2}, {-4, 4}, {-2, 2}, {1, 0}}},
    };

    for (size_t i = 0; i < cases.size(); ++i) {
        const OrderCase& c = cases[i];
        SCOPED_TRACE(c.what);
        // The count matches every key written, so any keys dropped come from row order alone and
        // not from the count.
        Bytes bytes = header(static_cast<uint32_t>(c.keys.size()));
        for (const Key& key : c.keys) {
            appendKey(bytes, key.row, key.value, key.type);
        }
        std::string name = "order" + std::to_string(i);
        writeFile(trackPath(name), bytes);

        SyncTrackRecord* track = device.getTrack(name.c_str());

        ASSERT_EQ(track->keyCount, c.kept);
        // The kept keys are the file's prefix, in file order.
        for (int32_t k = 0; k < c.kept; ++k) {
            EXPECT_EQ(track->keys[k].row, c.keys[k].row);
        }
        for (const auto& [row, value] : c.values) {
            EXPECT_EQ(track->valueAt(row), value) << "at row " << row;
        }
    }
}

TEST_F(SyncTrackFileTest, LongNamesOpenTheirWholePathNotACutOne)
{
    // A deep base path so the whole path passes 259 characters while every
    // component stays a legal file name.
    fs::path base = dir.path / std::string(120, 'd') / std::string(120, 'e');
    fs::create_directories(base);
    std::string name = "camera-position-" + std::string(60, 'x');
    std::string full = (base / ("sync_" + name + ".track")).string();
    ASSERT_GT(full.size(), 259u);

    Bytes real = header(1);
    appendKey(real, 0, 42.0f, 0);
    writeFile(full, real);
    // What a path cut at 259 characters would name instead.
    Bytes decoy = header(1);
    appendKey(decoy, 0, -1.0f, 0);
    // The decoy holds −1, so opening the cut path instead of the full one would show in the value
    // read back.
    writeFile(full.substr(0, 259), decoy);

    // A separate record over the deep base, with only the open hook replaced, which is enough to
    // see the path it opens.
    SyncDeviceRecord deep((base / "sync").string());
    deep.hooks.openFile = countingOpen;
    SyncTrackRecord* track = deep.getTrack(name.c_str());

    EXPECT_EQ(openedPaths.back(), full);
    EXPECT_EQ(track->valueAt(0.0), 42.0);
}
