// `tarnvel track ...`: looks into and builds the show's binary track files
// with the very loader and evaluator the show uses.
#pragma once

#include <CLI/CLI.hpp>

void registerTrackCommand(CLI::App& app);
