// Fixtures for the GL wrapper tests: a private temporary folder, removed with
// its files when the object dies, and small writers for the files the tests
// read (shader sources, images, junk).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace GfxFixtures {

class TempDir {
public:
    TempDir()
        : root(std::filesystem::temp_directory_path()
               / ("tarnvel-gfx-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(root);
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::string path(const std::string& name) const { return (root / name).string(); }

    std::string write(const std::string& name, const std::string& content) const
    {
        std::ofstream(root / name, std::ios::binary) << content;
        return path(name);
    }

    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

private:
    std::filesystem::path root;
};

} // namespace GfxFixtures
