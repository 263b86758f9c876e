#include "SetupDialog.hpp"

// PLACEHOLDER until the GTK dialog lands: accepts the defaults.
intptr_t showSetupDialog(DisplaySettings& /*settings*/)
{
    return 1;
}
