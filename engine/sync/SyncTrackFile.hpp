// Reading and writing track files: `<basePath>_<name>.track`, little-endian,
// an 8-byte key count (its low 4 bytes count, as a signed number) followed by
// packed 9-byte keys (row int32, value float32, type int8). Free functions so
// the show, the track tool, the tests and the benchmarks share one loader.
#pragma once

#include "sync/SyncKey.hpp"
#include "sync/SyncTrackRecord.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Tarnvel {

// Every track file access goes through these; a test may swap them to count
// or fake reads. readFile returns the number of whole items read.
struct SyncFileHooks {
    FILE* (*openFile)(const char* path, const char* mode) = ::fopen;
    size_t (*readFile)(void* destination, size_t itemSize, size_t itemCount, FILE* file) = ::fread;
    int (*closeFile)(FILE* file) = ::fclose;
};

// What a load found, for tools that report on a file; the show ignores it.
struct SyncTrackLoad {
    bool opened = false;
    // The 8-byte count field was read whole.
    bool countRead = false;
    // The count as the file states it (low 4 bytes, signed).
    int32_t declaredCount = 0;
    // Keys kept: all 9 bytes read, each row above the one before.
    int32_t keysRead = 0;
    // Key keysRead was read whole but its row, outOfOrderRow, is not above
    // the row before it; it and every key after it are left out.
    bool outOfOrder = false;
    int32_t outOfOrderRow = 0;
};

// The whole path, however long the name: a cut path could name another file.
std::string syncTrackPath(const std::string& basePath, const char* name);

// Fills record's keys from the file at path. The track ends up empty when
// the file can't be opened, is shorter than the count field or states a
// count of 0 or less; a file shorter than its count keeps only the keys it
// holds whole, and keys stop before the first whose row is not above the one
// before it, so the kept rows always rise. Memory follows the keys actually
// read, never the stated count.
SyncTrackLoad loadSyncTrackFile(const SyncFileHooks& hooks, const char* path, SyncTrackRecord& record);

// The file bytes for keys (count high bytes zero), as loadSyncTrackFile reads them.
std::string encodeSyncTrackFile(const SyncKey* keys, int32_t count);

} // namespace Tarnvel
