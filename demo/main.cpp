// Kelmiraput: the setup dialog, then the window, the tune and the show until
// track "e" turns negative or the viewer presses Escape or closes the window.
// The only options are --help and --version; started where there is no
// ./data, it runs from the folder that holds its data (DataFolder), so the
// session's default data root "./data" is that folder.
#include "DisplaySettings.hpp"
#include "SetupDialog.hpp"
#include "ShowConstants.hpp"
#include "ShowSession.hpp"
#include "core/DataFolder.hpp"

#include <ProjectInfo.hpp>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>
#include <stdexcept>

namespace {

constexpr const char* programName = "kelmiraput";

// --help, --version and the data folder, before anything is shown. Returns
// the exit code when the program should end here.
std::optional<int> prepare(int argc, char** argv)
{
    CLI::App app("Kelmiraput: a real-time audiovisual demo", programName);
    app.set_version_flag("--version", std::string(programName) + " " + ProjectInfo::version,
                         "Print the version and exit");
    app.footer("Shows the setup dialog (resolution, fullscreen, vertical sync), then plays the show "
               "with its tune until it ends; Escape or closing the window ends it early.\n"
               "It reads ./data; started where there is none, it uses the data folder beside "
               "the program or the installed one.");
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        return std::string(programName) + ": " + error.what() + " (see --help)\n";
    });
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    }
    try {
        Tarnvel::DataFolder::enter();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", programName, error.what());
        return 1;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    if (std::optional<int> code = prepare(argc, argv)) {
        return *code;
    }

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
