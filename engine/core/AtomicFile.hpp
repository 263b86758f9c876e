// Writing a whole file at once: the bytes go to a temp file beside it, which
// is synced and renamed over the target only when complete, so a failure (or
// a crash half-way) never leaves a half-written file or touches an existing one.
// A replaced file keeps its permissions; a new one gets 0666 less the umask.
// Nothing process-wide (the umask, the working directory) is changed.
#pragma once

#include <string>

namespace Tarnvel {

// Throws std::system_error "cannot write <path>: <reason>" when the file
// can't be written; the temp file is removed and the target is as it was.
void writeFileAtomically(const std::string& path, const std::string& bytes);

} // namespace Tarnvel
