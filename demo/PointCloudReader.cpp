#include "PointCloudReader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

namespace Demo {

namespace {

// The characters a formatted stream extraction skips in the classic locale,
// except the line feed, which ends the line here.
bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r' && c != '\n');
}

bool isDigit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

// The exact conversion the standard library's num_get makes: strtof in the
// C locale (not the process locale, which a GTK dialog may have changed).
bool convertLikeTheStream(const char* begin, const char* end, float& value)
{
    const std::string token(begin, end);
    char* stop = nullptr;
#ifdef _WIN32
    // No GTK there to change the process locale: it stays "C".
    const float result = std::strtof(token.c_str(), &stop);
#else
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
    const float result = strtof_l(token.c_str(), &stop, classic);
#endif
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
    // from_chars rounds exactly as strtof does and is much faster; it only
    // leaves out the leading plus sign and, for results out of range, the
    // stream's distinction between overflow (fails) and underflow (is 0).
    const char* first = *begin == '+' ? begin + 1 : begin;
    float result = 0.0f;
    const auto [stop, error] = std::from_chars(first, end, result);
    if (error == std::errc() && stop == end) {
        value = result;
        return true;
    }
    return convertLikeTheStream(begin, end, value);
}

// Powers of ten that a float holds exactly.
constexpr float kExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                       1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// One `stream >> value` on the rest of the line starting at p: skips white
// space, takes the longest run of characters that can still continue a number
// (sign, digits, one decimal point, then an exponent mark after a digit with
// its own sign and digits), and converts that run as a whole. A run that
// isn't a complete number, or that overflows, fails and leaves `value` as it
// was; the stream would have stored 0 or the largest float, but the cloud
// keeps its previous point.
//
// The text ends in a NUL. It stops every scan like any other character that
// can't continue a number, and a token cut short by the end of the text
// fares exactly as one cut short by a junk character: the token converts or
// fails on its own, and the next extraction fails. So no scan needs a bound.
// Inlined: the call itself cost a tenth of the parse on the show's files.
[[gnu::always_inline]] inline bool extract(const char*& p, float& value)
{
    while (isBlank(*p)) {
        ++p;
    }
    const char* const begin = p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') {
        ++p;
    }

    // The digits are gathered on the way for the common short number; longer
    // ones take the exact general conversion. Leading zeros don't count.
    std::uint64_t mantissa = 0;
    const char* const integerStart = p;
    while (*p == '0') {
        ++p;
    }
    const char* significantStart = p;
    while (isDigit(*p)) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        ++p;
    }
    bool mantissaDigits = p != integerStart;
    std::ptrdiff_t significantDigits = p - significantStart;
    std::ptrdiff_t power = 0;
    if (*p == '.') {
        ++p;
        const char* const fractionStart = p;
        if (significantDigits == 0) {
            while (*p == '0') {
                ++p;
            }
        }
        significantStart = p;
        while (isDigit(*p)) {
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
            ++p;
        }
        significantDigits += p - significantStart;
        power = fractionStart - p;
        mantissaDigits = mantissaDigits || p != fractionStart;
    }
    if (!mantissaDigits) {
        return false;
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        const bool negativeExponent = *p == '-';
        if (*p == '+' || *p == '-') {
            ++p;
        }
        const char* const exponentStart = p;
        std::ptrdiff_t exponentValue = 0;
        while (isDigit(*p)) {
            if (exponentValue < 100000) {
                exponentValue = exponentValue * 10 + (*p - '0');
            }
            ++p;
        }
        if (p == exponentStart) {
            return false;
        }
        power += negativeExponent ? -exponentValue : exponentValue;
    }

    // A mantissa and a power of ten that are both exact in a float give the
    // correctly rounded result with one multiplication or division.
    if (significantDigits <= 8 && mantissa <= (std::uint64_t{1} << 24) && power >= -10
        && power <= 10) {
        const float magnitude = power < 0
            ? static_cast<float>(mantissa) / kExactPowersOfTen[-power]
            : static_cast<float>(mantissa) * kExactPowersOfTen[power];
        value = negative ? -magnitude : magnitude;
        return true;
    }
    return convert(begin, p, value);
}

// The whole file in one buffer, read in one go (more reads only where the
// size could not be known beforehand, as for a pipe).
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

std::vector<Point> parsePointCloud(const std::string& text)
{
    std::vector<Point> points;
    // Room for lines of 16 characters, fewer than the show's clouds have, so
    // the array never moves for them; pages of the reserve never written cost
    // no memory, and files of shorter lines grow the array as usual.
    points.reserve(text.size() / 16);

    // The coordinates live across lines: what a line doesn't supply repeats.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    const char* p = text.c_str();
    const char* const end = p + text.size();
    while (p != end) {
        // A failed extraction fails the rest of the line, as on a stream.
        // The line feed is no blank here, so no extraction runs past it.
        extract(p, x) && extract(p, y) && extract(p, z);
        points.push_back({x, y, z});
        if (*p == '\n') {
            ++p;   // the usual case: the third number ended the line
            continue;
        }
        const void* feed = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        p = feed ? static_cast<const char*>(feed) + 1 : end;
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

std::vector<Point> readPointCloudChecked(const char* path)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "r"), &std::fclose);
    if (!file) {
        throw std::runtime_error("cannot be read");
    }
    std::vector<Point> points = parsePointCloud(readWholeFile(file.get()));
    if (points.empty()) {
        throw std::runtime_error("holds no points");
    }
    return points;
}

} // namespace Demo
