// OutputFile: one output of the capture, written under a temp name beside
// the requested one and renamed over it by commit() once complete. Until
// then the temp file is removed by the destructor, and on SIGINT, SIGTERM or
// SIGHUP (SignalCleanup), so an interrupted or failed capture never leaves a
// half-written file under the requested name (nor touches a file already
// there).
#pragma once

#include <string>

class OutputFile {
public:
    // Creates the temp file at once, so an unwritable place is reported
    // before any work. Throws CaptureError "cannot write PATH: REASON".
    explicit OutputFile(std::string path);
    ~OutputFile();

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& path() const { return target; }
    const std::string& tempPath() const { return temp; }

    // Writes bytes to the temp file (replacing what is there).
    void write(const std::string& bytes);
    // Renames the temp file over the requested name. Throws CaptureError.
    void commit();

private:
    std::string target;
    std::string temp;
    int slot = -1;
};
