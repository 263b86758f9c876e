// The text form of a track, as `tarnvel track dump` prints it and
// `tarnvel track compile` reads it: one key per line, `row value type`, the
// type as 0-3 or hold, linear, smoothstep, quadratic; `#` starts a comment
// and blank lines are skipped. Rows must rise strictly from line to line.
#pragma once

#include "sync/SyncKey.hpp"

#include <istream>
#include <string>
#include <vector>

// The keys of a source; throws ToolError "<sourceName>:<line>: <reason>" at
// the first bad line.
std::vector<Tarnvel::SyncKey> parseTrackSource(std::istream& in, const std::string& sourceName);

// One key as a source line (without the line break); %.9g keeps every float exact.
std::string formatTrackKey(const Tarnvel::SyncKey& key);
