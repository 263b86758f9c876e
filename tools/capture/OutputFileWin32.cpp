// OutputFile on Windows: the same temp-then-rename contract with wide file
// calls (paths arrive in the code page of the command line, as argv does).
// There are no POSIX signals to clean up after; a temp file is removed by
// the destructor as on Linux.
#include "OutputFile.hpp"

#include "CaptureError.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

[[noreturn]] void cannotWrite(const std::string& path, DWORD error)
{
    throw CaptureError("cannot write " + path + ": "
                       + std::system_category().message(static_cast<int>(error)));
}

std::wstring wide(const std::string& path)
{
    return std::filesystem::path(path).wstring();
}

} // namespace

OutputFile::OutputFile(std::string path)
    : target(std::move(path))
{
    std::error_code ignored;
    if (std::filesystem::is_directory(wide(target), ignored)) {
        cannotWrite(target, ERROR_DIRECTORY);
    }
    // A name no other capture uses: this process's id and a counter.
    for (unsigned attempt = 0;; ++attempt) {
        std::string name = target + ".tmp" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
        HANDLE file = CreateFileW(wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            temp = name;
            return;
        }
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS || attempt > 1000) {
            cannotWrite(target, error);
        }
    }
}

OutputFile::~OutputFile()
{
    if (!temp.empty()) {
        DeleteFileW(wide(temp).c_str());
    }
}

void OutputFile::write(const std::string& bytes)
{
    HANDLE file = CreateFileW(wide(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        cannotWrite(target, GetLastError());
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
            DWORD error = GetLastError();
            CloseHandle(file);
            cannotWrite(target, error);
        }
        done += written;
    }
    if (!CloseHandle(file)) {
        cannotWrite(target, GetLastError());
    }
}

void OutputFile::commit()
{
    if (!MoveFileExW(wide(temp).c_str(), wide(target).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        cannotWrite(target, GetLastError());
    }
    temp.clear();
}
