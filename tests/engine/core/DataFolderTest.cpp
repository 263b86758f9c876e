/*
 * Exercises the data-folder lookup as three separate functions. candidates builds the ordered
 * places to look from the working directory, the program's directory and an install path relative
 * to it. choose takes the first place that a given predicate accepts, and notFoundMessage turns
 * the whole list into one error line.
 */
#include "core/DataFolder.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using Tarnvel::DataFolder;
namespace fs = std::filesystem;

namespace {

// Paths become strings so that a failed comparison prints readable values.
std::vector<std::string> strings(const std::vector<fs::path>& paths)
{
    std::vector<std::string> out;
    for (const fs::path& path : paths) {
        out.push_back(path.string());
    }
    return out;
}

} // namespace

TEST(DataFolder, CandidatesAreHereThenBesideTheProgramThenInstalled)
{
    // The install path is joined to the program's folder and normalised, so /usr/bin with
    // ../share/... gives /usr/share/...; a trailing slash does not stop /opt/k/ matching /opt/k.
    EXPECT_EQ(strings(DataFolder::candidates("/home/ann/empty", "/usr/bin", "../share/games/kelmiraput/data")),
              (std::vector<std::string> {"/home/ann/empty/data", "/usr/bin/data", "/usr/share/games/kelmiraput/data"}));
    // Started in the program's own folder: that folder is looked at once.
    EXPECT_EQ(strings(DataFolder::candidates("/opt/k/", "/opt/k", "../share/games/kelmiraput/data")),
              (std::vector<std::string> {"/opt/k/data", "/opt/share/games/kelmiraput/data"}));
    // The program's folder unknown: only the working directory.
    EXPECT_EQ(strings(DataFolder::candidates("/tmp", "", "../share/games/kelmiraput/data")),
              (std::vector<std::string> {"/tmp/data"}));
}

TEST(DataFolder, ChoosesTheFirstThatExists)
{
    const std::vector<fs::path> places {"/w/data", "/opt/k/data", "/usr/share/games/kelmiraput/data"};
    struct Case {
        std::set<std::string> existing;
        std::string chosen; // empty: none
    };
    const Case cases[] = {
        {{"/w/data", "/opt/k/data", "/usr/share/games/kelmiraput/data"}, "/w/data"},
        {{"/opt/k/data", "/usr/share/games/kelmiraput/data"}, "/opt/k/data"},
        {{"/usr/share/games/kelmiraput/data"}, "/usr/share/games/kelmiraput/data"},
        {{"/w", "/opt/k/data/img"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        // Only an exact candidate path counts: in the fourth case a parent and a subfolder exist
        // but no candidate does, so nothing is chosen.
        auto chosen = DataFolder::choose(places, [&c](const fs::path& p) { return c.existing.count(p.string()) > 0; });
        EXPECT_EQ(chosen ? chosen->string() : "", c.chosen) << "first existing of " << c.existing.size();
    }
}

TEST(DataFolder, NotFoundNamesEveryPlaceInOneLine)
{
    std::string message = DataFolder::notFoundMessage({"/w/data", "/opt/k/data", "/opt/share/games/kelmiraput/data"});
    EXPECT_EQ(message, "no data folder: looked in /w/data, /opt/k/data, /opt/share/games/kelmiraput/data");
}
