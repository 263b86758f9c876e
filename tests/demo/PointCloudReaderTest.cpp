/*
 * Checks Demo::readPointCloud, which turns a text file into a list of Points, first against a
 * table of worked inputs and then against TestSupport::readPointCloudPlainly on a large generated
 * file. Points compare bit for bit and print with nine significant digits so failures show exact
 * floats. CloudGenerator builds each line from tokens whose extraction outcome is known and
 * records how many coordinates the line sets; the comparison test takes those from the plain
 * reader and expects the rest to repeat the previous point. A fixed seed makes the generated file
 * the same on every run.
 */
#include "PointCloudReader.hpp"
#include "support/CapturedOutput.hpp"
#include "support/PlainPointCloudReader.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace Demo {

// Points compare bit for bit, so -0 and 0 (or two roundings) stay distinct.
bool operator==(const Point& a, const Point& b)
{
    return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x)
        && std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y)
        && std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z);
}

void PrintTo(const Point& p, std::ostream* out)
{
    char text[64];
    // Nine significant digits are enough to tell any two floats apart, so a mismatch never prints
    // as two equal values.
    std::snprintf(text, sizeof text, "(%.9g, %.9g, %.9g)", p.x, p.y, p.z);
    *out << text;
}

} // namespace Demo

namespace {

using Demo::Point;

std::string writeFile(const std::string& name, const std::string& content)
{
    const std::string path = testing::TempDir() + name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

struct Case {
    const char* name;
    std::string text;
    std::vector<Point> points;
};

TEST(PointCloudReader, ReadsEachWorkedLineAsTheStreamWould)
{
    const float max = std::numeric_limits<float>::max();
    // Each case is a whole file; where a line sets fewer than three coordinates the rest come from
    // the previous point, so "4 5" after "1 2 3" gives (4, 5, 3), and a comma stops the line after
    // its first number.
    const std::vector<Case> cases = {
        {"signs and exponent", "1.5 -2 3e2\n", {{1.5f, -2.0f, 300.0f}}},
        {"fields after the third ignored", "1 2 3 4 5\n", {{1, 2, 3}}},
        {"tab and three spaces", "0.5\t0.25   0.125\n", {{0.5f, 0.25f, 0.125f}}},
        {"leading blanks skipped", " \t  1 2 3", {{1, 2, 3}}},
        {"last line without feed", "1 2 3\n7 8 9", {{1, 2, 3}, {7, 8, 9}}},
        {"one final feed adds nothing", "1 2 3\n7 8 9\n", {{1, 2, 3}, {7, 8, 9}}},
        {"two final feeds repeat the point", "1 2 3\n7 8 9\n\n", {{1, 2, 3}, {7, 8, 9}, {7, 8, 9}}},
        {"short line keeps what it lacks", "1 2 3\n4 5\n", {{1, 2, 3}, {4, 5, 3}}},
        {"empty line repeats the point", "1 2 3\n\n", {{1, 2, 3}, {1, 2, 3}}},
        {"blank line repeats the point", "1 2 3\n \t \n", {{1, 2, 3}, {1, 2, 3}}},
        {"comma ends the number and the line", "4 5 6\n1,2,3\n", {{4, 5, 6}, {1, 5, 6}}},
        {"carriage returns are harmless", "1 2 3\r\n4 5\r\n", {{1, 2, 3}, {4, 5, 3}}},
        {"first short line starts from zero", "1\n", {{1, 0, 0}}},
        {"first empty line is the origin", "\n1 2 3\n", {{0, 0, 0}, {1, 2, 3}}},
        {"empty file", "", {}},
        {"junk token keeps the rest", "1 2 3\n9 abc 7\n", {{1, 2, 3}, {9, 2, 3}}},
        {"junk first token keeps all", "1 2 3\nx 8 9\n", {{1, 2, 3}, {1, 2, 3}}},
        {"overflow fails like junk", "1 2 3\n9 1e39 7\n-4e38 0 0\n", {{1, 2, 3}, {9, 2, 3}, {9, 2, 3}}},
        {"largest float still fits", "3.40282347e38 -3.4028235e+38 0", {{max, -max, 0}}},
        {"underflow is zero, subnormal kept", "1e-50 -1e-50 1e-40", {{0.0f, -0.0f, 1e-40f}}},
        {"incomplete exponent fails", "1 2 3\n5 6e 7\n5 6e+ 7\n", {{1, 2, 3}, {5, 2, 3}, {5, 2, 3}}},
        {"lone sign or point fails", "1 2 3\n- 5 6\n. 5 6\n", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}},
        {"plus sign, bare point, trailing point", "+5 -.5 5.\n", {{5, -0.5f, 5}}},
        {"uppercase exponent, leading zeros", "2E3 007 -0.0e-0\n", {{2000, 7, -0.0f}}},
        {"second point starts the next number", "1.5.25 8\n", {{1.5f, 0.25f, 8}}},
        {"letters end a number", "3e2x 4 5\n1 2 3\n0x10 6 7\n", {{300, 0, 0}, {1, 2, 3}, {0, 2, 3}}},
        {"no infinity or nan words", "1 2 3\ninf nan 4\n", {{1, 2, 3}, {1, 2, 3}}},
        {"a NUL byte is junk", std::string("1 2 3\n4\0 5 6\n7 8", 16), {{1, 2, 3}, {4, 2, 3}, {7, 8, 3}}},
    };
    for (const Case& c : cases) {
        // All cases reuse one file name, overwritten each time.
        const std::string path = writeFile("worked-line.txt", c.text);
        EXPECT_EQ(Demo::readPointCloud(path.c_str()), c.points) << c.name;
    }
}

TEST(PointCloudReader, MissingOrUnreadableFileGivesNoPointsAndNoMessage)
{
    TestSupport::CapturedOutput out;
    EXPECT_TRUE(Demo::readPointCloud("./data/raw/no-such-cloud.txt").empty());
    EXPECT_TRUE(Demo::readPointCloud(testing::TempDir().c_str()).empty()) << "a directory";
    EXPECT_EQ(out.text(), "");
}

// A generated file in which every line says what the stream makes of it: how
// many of its first three extractions succeed before one fails or the line
// ends. Lines are built from tokens whose outcome is known.
struct GeneratedCloud {
    std::string text;
    std::vector<int> supplied;   // per line: coordinates the line sets
    // Lines where an extraction fails before three have succeeded; the comparison test needs
    // enough of them.
    std::size_t failingLines = 0;
};

struct Token {
    std::string text;
    int succeeding;   // extractions the token satisfies
    bool fails;       // then one extraction fails on it
};

class CloudGenerator {
public:
    GeneratedCloud generate(int lines)
    {
        GeneratedCloud cloud;
        for (int i = 0; i < lines; ++i) {
            int supplied = 0;
            bool failed = false;
            // One shape in 20 is an empty line and one a line of blanks only; the rest carry 1 to
            // 5 tokens, each bad with chance 1 in 15.
            const int shape = pick(0, 19);
            if (shape == 0) {
                // empty line
            } else if (shape == 1) {
                cloud.text += blanks();
            } else {
                if (pick(0, 3) == 0) {
                    cloud.text += blanks();
                }
                const int fields = pick(1, 5);
                for (int f = 0; f < fields; ++f) {
                    const Token token = pick(0, 14) == 0 ? badToken() : Token{number(), 1, false};
                    cloud.text += token.text;
                    // Once a token fails or three coordinates are set, later tokens change
                    // nothing; "1 2 1.5.25" reaches 3 (2 + 2, capped) without failing.
                    if (!failed && supplied < 3) {
                        supplied = std::min(3, supplied + token.succeeding);
                        failed = token.fails && supplied < 3;
                    }
                    // Blanks separate tokens; after the last one they are added only 1 time in 5.
                    if (f + 1 < fields || pick(0, 4) == 0) {
                        cloud.text += blanks();
                    }
                }
            }
            // A carriage return precedes 1 feed in 6, which the worked cases show is harmless.
            if (pick(0, 5) == 0) {
                cloud.text += '\r';
            }
            cloud.text += '\n';
            cloud.supplied.push_back(failed ? supplied : std::min(supplied, 3));
            cloud.failingLines += failed ? 1 : 0;
        }
        return cloud;
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    std::string blanks()
    {
        // Spaces and tabs outweigh vertical tab and form feed; the stream skips all of them as
        // whitespace.
        static const char kinds[] = {' ', ' ', ' ', '\t', '\t', '\v', '\f'};
        std::string run;
        for (int n = pick(1, 4); n > 0; --n) {
            run += kinds[pick(0, sizeof kinds - 1)];
        }
        return run;
    }

    // A float written in one of the many ways the stream accepts.
    std::string number()
    {
        const bool negative = pick(0, 1) == 0;
        double magnitude = 0.0;
        // Magnitude families: uniform to 100, integers to 100000, log-uniform from 1e-50, which
        // underflows to zero, up to 10^38.5 ≈ 3.16e38, below the float maximum of about 3.40e38,
        // uniform in [0, 1), or long digit strings.
        switch (pick(0, 4)) {
        case 0: magnitude = std::uniform_real_distribution<double>(0.0, 100.0)(random); break;
        case 1: magnitude = pick(0, 100000); break;
        case 2: magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-50.0, 38.5)(random)); break;
        case 3: magnitude = std::uniform_real_distribution<double>(0.0, 1.0)(random); break;
        default: return longDigits(negative);
        }
        char text[64];
        const int precision = pick(0, 12);
        switch (pick(0, 3)) {
        case 0: std::snprintf(text, sizeof text, "%.*g", precision, magnitude); break;
        case 1: std::snprintf(text, sizeof text, "%.*e", precision, magnitude); break;
        case 2: std::snprintf(text, sizeof text, "%.*E", precision, magnitude); break;
        default:
            if (magnitude > 1e6) {
                std::snprintf(text, sizeof text, "%.*g", precision, magnitude);
            } else {
                std::snprintf(text, sizeof text, "%.*f", precision, magnitude);
            }
        }
        std::string body = text;
        // Variants the stream also accepts: dropping the zero of "0.25", a trailing point on a
        // number with no point or exponent, or two leading zeros.
        if (body.rfind("0.", 0) == 0 && pick(0, 2) == 0) {
            body.erase(0, 1);   // ".25"
        } else if (body.find_first_of(".eE") == std::string::npos && pick(0, 2) == 0) {
            body += '.';        // "25."
        } else if (pick(0, 5) == 0) {
            body.insert(0, "00");
        }
        // Negative numbers always carry '-', positive ones a '+' 1 time in 4.
        return (negative ? "-" : pick(0, 3) == 0 ? "+" : "") + body;
    }

    // More digits than a float holds: exercises the rounding of both readers.
    // At most 30 digits before the point and an exponent up to 5 stay well
    // inside the float range.
    std::string longDigits(bool negative)
    {
        std::string digits = negative ? "-" : "";
        const int count = pick(10, 40);
        // point ranges up to count, and when it equals count the loop never reaches it, so the
        // number has no point at all; point 0 gives a leading ".".
        const int point = pick(0, std::min(count, 30));
        for (int i = 0; i < count; ++i) {
            if (i == point) {
                digits += '.';
            }
            digits += static_cast<char>('0' + pick(0, 9));
        }
        if (pick(0, 1) == 0) {
            digits += 'e';
            digits += std::to_string(pick(-30, 5));
        }
        return digits;
    }

    Token badToken()
    {
        // succeeding counts the extractions a token satisfies before failing: "1,5" gives 1 then
        // fails at the comma, "1.5.25" gives 1.5 and .25 and fails nothing, and out-of-range
        // values such as "1e39" fail outright like junk.
        static const std::vector<Token> tokens = {
            {"abc", 0, true}, {"-", 0, true}, {"+", 0, true}, {".", 0, true}, {"e5", 0, true},
            {"1e", 0, true}, {"2E+", 0, true}, {"inf", 0, true}, {"nan", 0, true}, {"--1", 0, true},
            {"1e39", 0, true}, {"-5e38", 0, true}, {"1e400", 0, true},
            {"1,5", 1, true}, {"3e2x", 1, true}, {"0x10", 1, true}, {"7;", 1, true},
            {"1.5.25", 2, false}, {"1e-50", 1, false}, {"-0", 1, false},
            {std::string(1, '\0'), 0, true}, {std::string("5\0", 2), 1, true},
        };
        return tokens[pick(0, static_cast<int>(tokens.size()) - 1)];
    }

    // Fixed seed: the same file, and so the same expectations, on every run.
    std::mt19937 random{20240611};
};

TEST(PointCloudReader, AgreesWithTheStreamOnAVariedFileExceptThatFailuresKeepCoordinates)
{
    const GeneratedCloud cloud = CloudGenerator().generate(20000);
    const std::string path = writeFile("varied-cloud.txt", cloud.text);

    const std::vector<Point> plain = TestSupport::readPointCloudPlainly(path.c_str());
    const std::vector<Point> fast = Demo::readPointCloud(path.c_str());
    // Every generated line ends in its own feed and no further feed follows, so both readers yield
    // exactly one point per line.
    ASSERT_EQ(plain.size(), cloud.supplied.size());
    ASSERT_EQ(fast.size(), cloud.supplied.size());
    // Over 100 of the 20000 lines must fail, so the coordinate-keeping path is actually exercised.
    ASSERT_GT(cloud.failingLines, 100u);

    // The coordinates a line sets are the stream's; the others repeat the
    // previous point, where the stream would have stored 0 or +-FLT_MAX on a
    // failed conversion (and carried that on to the lines after it).
    Point previous{0, 0, 0};
    std::size_t differingFromStream = 0;
    for (std::size_t i = 0; i < fast.size(); ++i) {
        const int n = cloud.supplied[i];
        // The first n coordinates come from the stream; n = 1, for example, takes x from plain and
        // y and z from the previous expected point.
        const Point expected{n > 0 ? plain[i].x : previous.x,
                             n > 1 ? plain[i].y : previous.y,
                             n > 2 ? plain[i].z : previous.z};
        ASSERT_EQ(fast[i], expected) << "line " << i + 1;
        differingFromStream += fast[i] == plain[i] ? 0 : 1;
        // previous follows the expected point, not the stream's, since the stream carries its
        // failure values forward.
        previous = expected;
    }
    // At least one line must differ from the stream, showing that failures really diverge.
    EXPECT_GT(differingFromStream, 0u);
}

} // namespace
