/*
 * Turns the text form of a track into SyncKeys and formats one key back into that form. Each line
 * has its comment cut off, is split on whitespace and must then hold exactly three fields, and
 * each field gets its own checked parser. The first bad line throws a ToolError that names the
 * source and line.
 */
#include "TrackSource.hpp"

#include "ToolError.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace {

bool parseRow(const std::string& token, int32_t& row)
{
    // strtoll sets errno only on failure, so it must start at zero for the ERANGE test to mean
    // anything.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(token.c_str(), &end, 10);
    if (end == token.c_str() || *end != '\0' || errno == ERANGE) {
        return false;
    }
    // The value is parsed as long long and then narrowed, so "3000000000" parses but is refused
    // here.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    row = static_cast<int32_t>(value);
    return true;
}

bool parseValue(const std::string& token, float& value)
{
    char* end = nullptr;
    value = std::strtof(token.c_str(), &end);
    if (end == token.c_str() || *end != '\0') {
        return false;
    }
    // Overflow gives infinity; only a written "inf" may mean it. Underflow
    // keeps its denormal, which dump prints for tiny values.
    if (std::isinf(value) && token.find("inf") == std::string::npos && token.find("INF") == std::string::npos) {
        return false;
    }
    return true;
}

Tarnvel::SyncKeyType parseType(const std::string& token, const std::string& where)
{
    static const char* const names[] = {"hold", "linear", "smoothstep", "quadratic"};
    int32_t number = 0;
    // The number is tried first, so "1" means linear; "-1" is out of range and "2.0", not being an
    // integer, falls through to the names and fails as unknown.
    if (parseRow(token, number)) {
        if (number < 0 || number > 3) {
            throw ToolError(where + "type " + token + " is outside 0 to 3");
        }
        return static_cast<Tarnvel::SyncKeyType>(number);
    }
    for (int i = 0; i < 4; ++i) {
        if (token == names[i]) {
            // The index becomes the type, so the names must stay in the enum's value order.
            return static_cast<Tarnvel::SyncKeyType>(i);
        }
    }
    throw ToolError(where + "unknown type '" + token + "' (use 0-3 or hold, linear, smoothstep, quadratic)");
}

} // namespace

std::vector<Tarnvel::SyncKey> parseTrackSource(std::istream& in, const std::string& sourceName)
{
    std::vector<Tarnvel::SyncKey> keys;
    std::string line;
    for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
        std::string::size_type comment = line.find('#');
        if (comment != std::string::npos) {
            // Cutting the comment before splitting lets a key line carry a trailing note.
            line.erase(comment);
        }
        std::istringstream fields(line);
        std::vector<std::string> tokens;
        for (std::string token; fields >> token;) {
            tokens.push_back(token);
        }
        // Blank and comment-only lines still advance lineNumber, so reported lines match the file.
        if (tokens.empty()) {
            continue;
        }
        std::string where = sourceName + ":" + std::to_string(lineNumber) + ": ";
        if (tokens.size() != 3) {
            throw ToolError(where + "expected 'row value type', got " + std::to_string(tokens.size()) + " fields");
        }
        Tarnvel::SyncKey key {};
        if (!parseRow(tokens[0], key.row)) {
            throw ToolError(where + "row '" + tokens[0] + "' is not a 32-bit integer");
        }
        if (!parseValue(tokens[1], key.value)) {
            throw ToolError(where + "value '" + tokens[1] + "' is not a number in float range");
        }
        key.type = parseType(tokens[2], where);
        // Equal rows fail too, so every row must rise strictly above the one before it.
        if (!keys.empty() && key.row <= keys.back().row) {
            throw ToolError(where + "row " + std::to_string(key.row) + " is not above the previous row "
                + std::to_string(keys.back().row));
        }
        keys.push_back(key);
    }
    // bad() separates a failed read from the ordinary end of input that ends the loop.
    if (in.bad()) {
        throw ToolError("cannot read " + sourceName);
    }
    return keys;
}

std::string formatTrackKey(const Tarnvel::SyncKey& key)
{
    // 80 bytes leaves room for a signed 32-bit row, a %.9g float with exponent and the type digit.
    char line[80];
    std::snprintf(line, sizeof line, "%d %.9g %d", key.row, static_cast<double>(key.value),
        static_cast<int>(key.type));
    return line;
}
