// Track evaluation: which keys a row falls between and how each key type
// moves the value, including the single-precision value difference.
#include "sync/SyncKey.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using Tarnvel::SyncKey;
using Tarnvel::SyncKeyType;

namespace {

constexpr SyncKeyType Hold = SyncKeyType::Hold;
constexpr SyncKeyType Linear = SyncKeyType::Linear;
constexpr SyncKeyType Smoothstep = SyncKeyType::Smoothstep;
constexpr SyncKeyType Quadratic = SyncKeyType::Quadratic;

// Casts any integer to SyncKeyType without checking that it names an enumerator, so the table can
// hold key types the evaluator has no case for.
SyncKeyType unknownType(int32_t value)
{
    return static_cast<SyncKeyType>(value);
}

// One table row: a trace label, keys in ascending row order, the row asked for and the value
// expected from it.
struct EvalCase {
    const char* what;
    std::vector<SyncKey> keys;
    double row;
    double expected;
};

} // namespace

TEST(SyncTrackEvaluation, ValueAtRowFollowsKeysAndTypes)
{
    // Each two-key track runs from 1.0 at row 0 to 3.0 at row 10, so only the first key's type
    // differs; at row 5.5 the linear track has t = 0.55, giving 1 + 2 * 0.55 = 2.1.
    const std::vector<SyncKey> linear = {{0, 1.0f, Linear}, {10, 3.0f, Hold}};
    // At row 2.5, t = 0.25 and t * t * (3 - 2t) = 0.15625, so the value is 1 + 2 * 0.15625 =
    // 1.3125.
    const std::vector<SyncKey> smooth = {{0, 1.0f, Smoothstep}, {10, 3.0f, Hold}};
    // At row 5 the quadratic track gives 1 + 2 * (0.5 * 0.5) = 1.5.
    const std::vector<SyncKey> quadratic = {{0, 1.0f, Quadratic}, {10, 3.0f, Hold}};
    const std::vector<SyncKey> hold = {{0, 1.0f, Hold}, {10, 3.0f, Hold}};
    const std::vector<SyncKey> single = {{5, 7.5f, Linear}};
    const std::vector<SyncKey> fourToEight = {{4, 0.0f, Linear}, {8, 1.0f, Hold}};
    // Row 25 lies in 20 -> 30 with t = 0.5, so the quadratic key gives 0 + 5 * 0.25 = 1.25; row
    // 30.5 is past the last key and reads 5.0.
    const std::vector<SyncKey> four = {{0, 0.0f, Linear}, {10, 10.0f, Hold}, {20, 0.0f, Quadratic}, {30, 5.0f, Smoothstep}};
    // Neither type names an enumerator; only the first key's type is used, and only inside its
    // interval.
    const std::vector<SyncKey> unknown = {{0, 1.0f, unknownType(7)}, {10, 3.0f, unknownType(-1)}};
    // 16777216 - 0.5 is 16777215.5 in double but rounds to 16777216 in float.
    const std::vector<SyncKey> wide = {{0, 0.5f, Linear}, {10, 16777216.0f, Hold}};

    // For the wide track at row 5, t = 0.5; the float difference 16777216 - 0.5 gives 16777216, so
    // the value is 0.5 + 0.5 * 16777216 = 8388608.5, where a double difference would give
    // 8388608.25.
    const std::vector<EvalCase> cases = {
        {"empty track", {}, 3.0, 0.0},
        {"linear, midway", linear, 5.0, 2.0},
        {"linear, fractional row is not floored in t", linear, 5.5, 2.1},
        {"linear, at the last key", linear, 10.0, 3.0},
        {"linear, after the last key", linear, 1e6, 3.0},
        {"linear, before the first key", linear, -3.0, 1.0},
        {"linear, far before the first key", linear, -1e12, 1.0},
        {"linear, just below the first key", linear, -0.001, 1.0},
        {"smoothstep, midway", smooth, 5.0, 2.0},
        {"smoothstep, a quarter in", smooth, 2.5, 1.3125},
        {"quadratic, midway", quadratic, 5.0, 1.5},
        {"hold, at the first key", hold, 0.0, 1.0},
        {"hold, just below the next key", hold, 9.999, 1.0},
        {"hold, at the next key", hold, 10.0, 3.0},
        {"hold keeps the float value, widened", {{0, 0.1f, Hold}, {10, 1.0f, Hold}}, 5.0, static_cast<double>(0.1f)},
        {"single key, before it", single, -100.0, 7.5},
        {"single key, at it", single, 5.0, 7.5},
        {"single key, after it", single, 5.5, 7.5},
        {"7.99 lies in 4 -> 8 with t = 0.9975", fourToEight, 7.99, 0.9975},
        {"fractional row past an exact key", fourToEight, 4.5, 0.125},
        {"four keys, second interval (hold)", four, 15.0, 10.0},
        {"four keys, third interval (quadratic)", four, 25.0, 1.25},
        {"four keys, last key whatever its type", four, 30.5, 5.0},
        {"four keys, first interval", four, 0.5, 0.5},
        {"unknown type reads 0.0 on its interval", unknown, 5.0, 0.0},
        {"unknown type, before the first key", unknown, -1.0, 1.0},
        {"unknown type on the last key is not looked at", unknown, 12.0, 3.0},
        {"value difference in single precision", wide, 5.0, 8388608.5},
    };

    for (const EvalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Keys go in as a pointer and an int32 count; the empty track passes a count of 0 and
        // expects 0.0.
        double value = Tarnvel::evaluateSyncKeys(c.keys.data(), static_cast<int32_t>(c.keys.size()), c.row);
        // EXPECT_DOUBLE_EQ allows four units in the last place, so computed values such as 2.1 can
        // match their decimal literals.
        EXPECT_DOUBLE_EQ(value, c.expected) << "at row " << c.row;
    }
}

TEST(SyncTrackEvaluation, RowsOutsideTheIntegerRangeStayAtTheEnds)
{
    const std::vector<SyncKey> keys = {{-5, 2.0f, Linear}, {5, 4.0f, Hold}};
    // Both finite rows lie outside the int32 range, as do the infinities; each must read the value
    // of the nearer end key.
    const double rows[] = {3e10, -3e10, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    const double expected[] = {4.0, 2.0, 4.0, 2.0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Tarnvel::evaluateSyncKeys(keys.data(), 2, rows[i]), expected[i]) << "at row " << rows[i];
    }
    // Keys at the very ends of the range: rows beyond them must not be
    // clamped onto them and extrapolated from there.
    const int32_t lowest = std::numeric_limits<int32_t>::min();
    const int32_t highest = std::numeric_limits<int32_t>::max();
    const std::vector<SyncKey> ends = {{lowest, 2.0f, Linear}, {0, 3.0f, Linear}, {highest, 4.0f, Hold}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Tarnvel::evaluateSyncKeys(ends.data(), 3, rows[i]), expected[i]) << "at row " << rows[i];
    }
}
