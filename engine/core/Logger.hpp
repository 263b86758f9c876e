// Tarnvel::Logger: the console logger, the program's only diagnostic channel.
// A line is the level word, " - ", the printf-formatted message and a line
// break, on standard output. A stateless singleton that lives for the whole
// process; every line is flushed before the call returns, so nothing is lost
// when an uncaught exception ends the program right after.
#pragma once

namespace Tarnvel {

class Logger {
public:
    static Logger& instance();

    void debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void error(const char* format, ...) __attribute__((format(printf, 2, 3)));

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

private:
    Logger() = default;
    ~Logger() = default;
};

} // namespace Tarnvel
