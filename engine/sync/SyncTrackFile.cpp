#include "sync/SyncTrackFile.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace Tarnvel {

namespace {

uint32_t littleEndian32(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8)
        | (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

void appendLittleEndian32(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xffu));
    }
}

// Reads one key field by field, as the file lays it out; false unless all
// 9 bytes arrived.
bool readKey(const SyncFileHooks& hooks, FILE* file, SyncKey& key)
{
    unsigned char row[4];
    unsigned char value[4];
    signed char type = 0;
    if (hooks.readFile(row, 4, 1, file) != 1) {
        return false;
    }
    if (hooks.readFile(value, 4, 1, file) != 1) {
        return false;
    }
    if (hooks.readFile(&type, 1, 1, file) != 1) {
        return false;
    }
    key.row = static_cast<int32_t>(littleEndian32(row));
    uint32_t bits = littleEndian32(value);
    std::memcpy(&key.value, &bits, sizeof bits);
    key.type = static_cast<SyncKeyType>(static_cast<int32_t>(type));
    return true;
}

} // namespace

std::string syncTrackPath(const std::string& basePath, const char* name)
{
    std::string path = basePath;
    path += '_';
    path += name;
    path += ".track";
    return path;
}

SyncTrackLoad loadSyncTrackFile(const SyncFileHooks& hooks, const char* path, SyncTrackRecord& record)
{
    SyncTrackLoad load;
    record.keys.reset();
    record.keyCount = 0;

    FILE* file = hooks.openFile(path, "rb");
    if (file == nullptr) {
        return load;
    }
    load.opened = true;

    unsigned char countField[8];
    if (hooks.readFile(countField, 8, 1, file) == 1) {
        load.countRead = true;
        load.declaredCount = static_cast<int32_t>(littleEndian32(countField));
    }

    try {
        // Grown as keys arrive, so a huge stated count in a small file costs nothing.
        std::vector<SyncKey> keys;
        SyncKey key {};
        while (static_cast<int32_t>(keys.size()) < load.declaredCount && readKey(hooks, file, key)) {
            // Evaluation divides by the distance to the next key: a repeated
            // or falling row would give infinity or NaN. What came before it
            // was read soundly and is kept, as for a file cut short.
            if (!keys.empty() && key.row <= keys.back().row) {
                load.outOfOrder = true;
                load.outOfOrderRow = key.row;
                break;
            }
            keys.push_back(key);
        }
        if (!keys.empty()) {
            std::unique_ptr<SyncKey[]> owned(new SyncKey[keys.size()]);
            std::copy(keys.begin(), keys.end(), owned.get());
            record.keys = std::move(owned);
            record.keyCount = static_cast<int32_t>(keys.size());
        }
        load.keysRead = record.keyCount;
    } catch (const std::bad_alloc&) {
        // Out of memory: an empty track, as for a missing file.
        record.keys.reset();
        record.keyCount = 0;
        load.keysRead = 0;
        load.outOfOrder = false;
    }

    hooks.closeFile(file);
    return load;
}

std::string encodeSyncTrackFile(const SyncKey* keys, int32_t count)
{
    std::string bytes;
    if (count < 0) {
        count = 0;
    }
    bytes.reserve(8 + 9 * static_cast<size_t>(count));
    appendLittleEndian32(bytes, static_cast<uint32_t>(count));
    appendLittleEndian32(bytes, 0);
    for (int32_t i = 0; i < count; ++i) {
        appendLittleEndian32(bytes, static_cast<uint32_t>(keys[i].row));
        uint32_t bits = 0;
        std::memcpy(&bits, &keys[i].value, sizeof bits);
        appendLittleEndian32(bytes, bits);
        bytes.push_back(static_cast<char>(static_cast<int32_t>(keys[i].type)));
    }
    return bytes;
}

} // namespace Tarnvel
