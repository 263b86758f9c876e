// The atomic writer's permissions: a replaced file keeps its own (a private
// file stays private), a new one gets 0666 less the umask, and the umask,
// which belongs to the whole process, is never changed, not even for a
// moment (another thread creating a file then would get the wrong mode).
#include "core/AtomicFile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

int umaskCalls = 0;

} // namespace

// Every change of the process's umask passes here.
extern "C" mode_t umask(mode_t mask)
{
    ++umaskCalls;
    return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

namespace {

struct ModeCase {
    const char* name;
    mode_t processMask;
    // The target's mode before the write; 0: there is none.
    mode_t existing;
    mode_t expected;
};

} // namespace

TEST(AtomicFile, KeepsAReplacedFilesModeGivesANewOneTheUmasksAndNeverChangesTheUmask)
{
    const fs::path dir = fs::temp_directory_path() / ("tarnvel-atomic-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const mode_t before = ::umask(022);
    const std::vector<ModeCase> cases = {
        {"new file, umask 022", 022, 0, 0644},
        {"new file, umask 027", 027, 0, 0640},
        {"private file replaced", 022, 0600, 0600},
        {"group-writable file replaced", 022, 0664, 0664},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / "track.txt";
        fs::remove(path);
        if (c.existing != 0) {
            std::ofstream(path) << "old\n";
            ASSERT_EQ(::chmod(path.c_str(), c.existing), 0);
        }
        ::umask(c.processMask);
        umaskCalls = 0;

        Tarnvel::writeFileAtomically(path.string(), "new\n");

        EXPECT_EQ(umaskCalls, 0);
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.expected);
        std::ostringstream text;
        text << std::ifstream(path).rdbuf();
        EXPECT_EQ(text.str(), "new\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temp file left";
    }
    ::umask(before);
    fs::remove_all(dir);
}
