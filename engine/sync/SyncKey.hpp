// Tarnvel::SyncKey and Tarnvel::SyncKeyType: one keyframe of a sync track and
// how the value moves from it to the next key. Keys live in their track's
// record for the whole run; a track file stores each key in 9 packed bytes.
#pragma once

#include <cstdint>

namespace Tarnvel {

// 32 bits wide because a key's type is its file byte widened with its sign:
// a byte of 0xff stays distinguishable as -1, an unknown type.
enum class SyncKeyType : int32_t {
    Hold = 0,
    Linear = 1,
    Smoothstep = 2,
    Quadratic = 3,
};

struct SyncKey {
    int32_t row;
    float value;
    SyncKeyType type;
};

// The track's value at a (fractional) sync row, from keys sorted by ascending,
// distinct row (the loader keeps no others). Before the first key it is the first key's value, from the
// last key on the last key's value; between keys the earlier key's type
// shapes the move, and a type other than the four known ones reads 0.0.
// An empty track (count 0 or less) reads 0.0 everywhere.
double evaluateSyncKeys(const SyncKey* keys, int32_t count, double row);

} // namespace Tarnvel
