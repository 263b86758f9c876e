// The setup dialog shown before anything else starts: resolution, fullscreen
// and vertical sync. Returns 1 after "Demo", 0 after "RUV" (cancel), -1 when
// the dialog cannot be created. The record is written only on "Demo".
#pragma once

#include "DisplaySettings.hpp"

#include <cstdint>

intptr_t showSetupDialog(DisplaySettings& settings);
