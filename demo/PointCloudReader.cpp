#include "PointCloudReader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace Demo {

namespace {

// The characters a formatted stream extraction skips in the classic locale.
bool isStreamSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

// The exact conversion the standard library's num_get makes: strtof in the
// C locale (not the process locale, which a GTK dialog may have changed).
bool convertLikeTheStream(const char* begin, const char* end, float& value)
{
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string token(begin, end);
    char* stop = nullptr;
    const float result = strtof_l(token.c_str(), &stop, classic);
    // A number too large for a float fails the extraction; one too small to
    // represent becomes 0 or a subnormal and succeeds, as with the stream.
    if (stop != token.c_str() + token.size() || std::isinf(result)) {
        return false;
    }
    value = result;
    return true;
}

bool convert(const char* begin, const char* end, float& value)
{
    // from_chars rounds exactly as strtof does but is many times faster; it
    // only leaves out the leading plus sign and, for results out of range,
    // the stream's distinction between overflow (fails) and underflow (is 0).
    const char* first = *begin == '+' ? begin + 1 : begin;
    float result = 0.0f;
    const auto [stop, error] = std::from_chars(first, end, result);
    if (error == std::errc() && stop == end) {
        value = result;
        return true;
    }
    return convertLikeTheStream(begin, end, value);
}

// One `stream >> value` on the rest of a line: skips white space, takes the
// longest run of characters that can still continue a number (sign, digits,
// one decimal point, one exponent mark after a digit with its own sign), and
// converts that run as a whole. A run that isn't a complete number, or that
// overflows, fails and leaves `value` as it was; the stream would have
// stored 0 or the largest float there, but the cloud keeps its previous point.
bool extract(const char*& p, const char* end, float& value)
{
    while (p != end && isStreamSpace(*p)) {
        ++p;
    }
    if (p == end) {
        return false;
    }
    const char* begin = p;
    if (*p == '+' || *p == '-') {
        ++p;
    }
    bool mantissaDigits = false;
    bool point = false;
    bool exponent = false;
    bool exponentDigits = false;
    while (p != end) {
        const char c = *p;
        if (isDigit(c)) {
            (exponent ? exponentDigits : mantissaDigits) = true;
        } else if (c == '.' && !point && !exponent) {
            point = true;
        } else if ((c == 'e' || c == 'E') && mantissaDigits && !exponent) {
            exponent = true;
            ++p;
            if (p != end && (*p == '+' || *p == '-')) {
                ++p;
            }
            continue;
        } else {
            break;
        }
        ++p;
    }
    if (!mantissaDigits || (exponent && !exponentDigits)) {
        return false;
    }
    return convert(begin, p, value);
}

std::string readWholeFile(std::FILE* file)
{
    std::string data;
    struct stat info {};
    if (fstat(fileno(file), &info) == 0 && info.st_size > 0) {
        // One byte more than the size, so the first read also sees the end.
        data.resize(static_cast<std::size_t>(info.st_size) + 1);
    }
    std::size_t size = 0;
    for (;;) {
        if (size == data.size()) {
            data.resize(std::max<std::size_t>(data.size() * 2, 1 << 16));
        }
        const std::size_t got = std::fread(data.data() + size, 1, data.size() - size, file);
        if (got == 0) {
            break;
        }
        size += got;
    }
    data.resize(size);
    return data;
}

} // namespace

std::vector<Point> parsePointCloud(std::string_view text)
{
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);

    // The coordinates live across lines: what a line doesn't supply repeats.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        const void* feed = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const char* lineEnd = feed ? static_cast<const char*>(feed) : end;
        const char* cursor = p;
        // A failed extraction fails the rest of the line, as on a stream.
        extract(cursor, lineEnd, x) && extract(cursor, lineEnd, y) && extract(cursor, lineEnd, z);
        points.push_back({x, y, z});
        p = feed ? lineEnd + 1 : end;
    }
    return points;
}

std::vector<Point> readPointCloud(const char* path)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "r"), &std::fclose);
    if (!file) {
        return {};
    }
    return parsePointCloud(readWholeFile(file.get()));
}

} // namespace Demo
