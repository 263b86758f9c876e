// tarnvel: command-line tools over the engine's own code. Each subcommand
// group registers itself from its own file; bad input ends with one error
// line on standard error and a non-zero exit.
#include "PointsCommand.hpp"
#include "ToolError.hpp"
#include "TrackCommand.hpp"
#include "sync/TrackError.hpp"

#include <ProjectInfo.hpp>

#include <CLI/CLI.hpp>

#include <cstdio>

int main(int argc, char** argv)
{
    CLI::App app("Tools for Kelmiraput's data files", "tarnvel");
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("tarnvel ") + ProjectInfo::version,
                         "Print the version and exit");
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        return std::string("tarnvel: ") + error.what() + " (see --help)\n";
    });

    registerTrackCommand(app);
    registerPointsCommand(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    } catch (const ToolError& error) {
        std::fprintf(stderr, "tarnvel: %s\n", error.what());
        return 1;
    } catch (const Tarnvel::TrackError& error) {
        std::fprintf(stderr, "tarnvel: %s\n", error.what());
        return 1;
    }
    return 0;
}
