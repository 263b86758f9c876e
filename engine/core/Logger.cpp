#include "core/Logger.hpp"

#include <cstdarg>
#include <cstdio>

namespace Tarnvel {

namespace {

void writeLine(const char* level, const char* format, va_list args)
{
    std::printf("%s - ", level);
    std::vprintf(format, args);
    std::printf("\n");
    // Standard output is block-buffered into pipes and files; without this the
    // lines explaining a fatal failure would die with the process.
    std::fflush(stdout);
}

} // namespace

Logger& Logger::instance()
{
    static Logger logger;
    return logger;
}

void Logger::debug(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeLine("DEBUG", format, args);
    va_end(args);
}

void Logger::warning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeLine("WARNING", format, args);
    va_end(args);
}

void Logger::error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeLine("ERROR", format, args);
    va_end(args);
}

} // namespace Tarnvel
