// `tarnvel points FILE`: prints a point-cloud file as the show reads it, one
// "x y z" line per point, so what the scene gets from a file can be seen.
#pragma once

#include <CLI/CLI.hpp>

void registerPointsCommand(CLI::App& app);
