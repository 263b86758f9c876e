// kelmiraput-studio: the show in a resizable window with its music, tracks
// and files under the author's hands (see StudioApp). Without a display it
// refuses with one line and a non-zero exit; --help lists options and keys.
#include "ProjectPaths.hpp"
#include "RenderFolder.hpp"
#include "StudioApp.hpp"
#include "StudioError.hpp"
#include "StudioOptions.hpp"

#include "core/TFileException.hpp"
#include "core/Texception.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

namespace {

constexpr const char* toolName = "kelmiraput-studio";

bool hasDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", toolName, message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const Studio::ParsedOptions parsed = Studio::parseStudioOptions(argc, argv);
    if (!parsed.options) {
        return parsed.exitStatus;
    }
    if (!hasDisplay()) {
        return fail("no display (DISPLAY is not set): the studio needs a desktop session "
                    "(or a virtual one: xvfb-run -a kelmiraput-studio)");
    }
    try {
        std::error_code error;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        const Studio::ProjectPaths paths =
            Studio::ProjectPaths::locate(parsed.options->project,
            error ? std::filesystem::path(argv[0]) : self, parsed.options->runtimeData);
        // Render folders of studios that were killed; this process owns the
        // temporary folder's clean-up, not a helper.
        Studio::RenderFolder::removeStale();
        Studio::StudioApp app(*parsed.options, paths);
        return app.run();
    } catch (const Tarnvel::TFileException& error) {
        // A file the studio could not read is no fault of the display.
        return fail(error.what());
    } catch (const Tarnvel::Texception& error) {
        // GLFW that can't start means there is no display we can use.
        return fail(std::string(error.what()) + " (is the display " + (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "")
            + " reachable?)");
    } catch (const std::exception& error) {
        return fail(error.what());
    } catch (const char* message) {
        return fail(message);
    }
}
