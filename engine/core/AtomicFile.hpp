// Writing a whole file at once: the bytes go to a temp file beside it, which
// is synced and renamed over the target only when complete, so a failure (or
// a crash half-way) never leaves a half-written file or touches an existing one.
#pragma once

#include <string>

namespace Tarnvel {

// Throws std::system_error "cannot write <path>: <reason>" when the file
// can't be written; the temp file is removed and the target is as it was.
void writeFileAtomically(const std::string& path, const std::string& bytes);

} // namespace Tarnvel
