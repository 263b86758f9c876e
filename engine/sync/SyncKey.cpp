#include "sync/SyncKey.hpp"

#include <cmath>
#include <limits>

namespace Tarnvel {

namespace {

// A row above the 32-bit range still lands after the last key instead of
// converting with undefined behaviour. (Rows below it never get here.)
int32_t wholeRow(double row)
{
    double r = std::floor(row);
    if (r > static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(r);
}

} // namespace

double evaluateSyncKeys(const SyncKey* keys, int32_t count, double row)
{
    if (count <= 0) {
        return 0.0;
    }
    // A row below the 32-bit range (or NaN) lies before every key. Clamped
    // to the lowest row instead, it would hit a key sitting there and
    // extrapolate from it.
    if (!(std::floor(row) >= static_cast<double>(std::numeric_limits<int32_t>::min()))) {
        return keys[0].value;
    }
    int32_t r = wholeRow(row);

    // Index of the key at r, or else of the last key below r (-1 if none).
    int32_t k = -1;
    int32_t lo = 0;
    int32_t hi = count;
    bool hit = false;
    while (lo < hi) {
        int32_t mid = (lo + hi) / 2;
        if (keys[mid].row < r) {
            lo = mid + 1;
        } else if (keys[mid].row > r) {
            hi = mid;
        } else {
            k = mid;
            hit = true;
            break;
        }
    }
    if (!hit) {
        k = lo - 1;
    }

    if (k < 0) {
        return keys[0].value;
    }
    if (k > count - 2) {
        return keys[count - 1].value;
    }

    const SyncKey& a = keys[k];
    const SyncKey& b = keys[k + 1];
    // The row span in 64 bits: keys far apart must not overflow into a
    // negative span.
    double span = static_cast<double>(static_cast<int64_t>(b.row) - static_cast<int64_t>(a.row));
    double t = (row - a.row) / span;
    // The difference is taken in single precision, as the key values are.
    float difference = b.value - a.value;
    double d = difference;
    double from = a.value;

    switch (a.type) {
    case SyncKeyType::Hold:
        return from;
    case SyncKeyType::Linear:
        return from + t * d;
    case SyncKeyType::Smoothstep:
        return from + ((3.0 - 2.0 * t) * (t * t)) * d;
    case SyncKeyType::Quadratic:
        return from + std::pow(t, 2.0) * d;
    }
    return 0.0;
}

} // namespace Tarnvel
