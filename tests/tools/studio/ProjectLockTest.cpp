// One studio per runtime folder: a second lock on the folder is refused with
// the holder's process id, while the first is held; once it is let go (or its
// process ends) the folder can be taken again. flock() belongs to an open
// file description, so two locks in one process stand for two studios.
#include "ProjectLock.hpp"
#include "StudioError.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(ProjectLock, SecondStudioIsRefusedNamingTheFirst)
{
    std::string pattern = (fs::temp_directory_path() / "projectlockXXXXXX").string();
    const fs::path dir = ::mkdtemp(pattern.data());
    const std::string expected = dir.string() + " is in use by the studio with process id " + std::to_string(::getpid());
    {
        Studio::ProjectLock first(dir);
        try {
            Studio::ProjectLock second(dir);
            ADD_FAILURE() << "a second lock on a held folder";
        } catch (const Studio::StudioError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(expected, 0), 0u) << error.what();
        }
        // Held by another process: the same refusal from a child.
        const pid_t child = ::fork();
        if (child == 0) {
            try {
                Studio::ProjectLock other(dir);
            } catch (const Studio::StudioError& error) {
                std::_Exit(std::string(error.what()).rfind(expected, 0) == 0 ? 3 : 4);
            }
            std::_Exit(5);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(WEXITSTATUS(status), 3) << "5: the child took the lock; 4: another message";
    }
    // Let go: the next studio takes it and writes its own id.
    std::optional<Studio::ProjectLock> again;
    EXPECT_NO_THROW(again.emplace(dir));
    fs::remove_all(dir);
}
