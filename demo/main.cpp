// Kelmiraput: the setup dialog, then the window, the tune and the show until
// track "e" turns negative or the viewer presses Escape or closes the window.
#include "DisplaySettings.hpp"
#include "SetupDialog.hpp"
#include "ShowConstants.hpp"
#include "ShowSession.hpp"

int main()
{
    DisplaySettings settings = defaultDisplaySettings();

    if (showSetupDialog(settings) == 0) {
        return -1;
    }

    Demo::ShowOptions options;
    options.window.width = settings.width;
    options.window.height = settings.height;
    options.window.title = Demo::Show::windowTitle;
    options.window.fullscreen = settings.windowed != 1;
    options.window.vsync = settings.vsync == 1;

    Demo::ShowSession session(options);
    session.buildDemo();
    session.runShow();
    return 0;
}
