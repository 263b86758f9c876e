// Studio::ReloadService: every file an author saves reaches the studio through
// here. Per kind (shader, picture, point cloud, track source, tune) it builds
// the new thing first and puts it in place only when it built, so the last
// good one keeps drawing and nothing is rebuilt that did not change. What
// failed is held by the author's own file name until that file loads, and a
// file in error is tried again now and then (a save whose last part raised no
// event still arrives). Made once by the studio; told of every scene it builds.
#pragma once

#include "ProjectPaths.hpp"
#include "RuntimeCopy.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Tarnvel {
class ShaderProgram;
class TrackEditor;
class TrackFiles;
}
namespace Demo {
class LogoScene;
}

namespace Studio {

enum class FileKind { Shader, Picture, PointCloud, TrackSource, Tune, Other };

// What a project file is to the studio, by its place in the project alone.
FileKind fileKind(const ProjectPaths& paths, const std::filesystem::path& file);

class ReloadService {
public:
    using Clock = std::chrono::steady_clock;
    // How a line for the author is meant: what loaded; what failed once (a
    // copy that could not be made); or what fails and is held in
    // fileErrors() until the file loads, which the caller need not keep.
    enum class Tone { Said, Failed, Held };
    using Notify = std::function<void(const std::string& text, Tone tone)>;

    // How long a file in error waits before it is tried again.
    static constexpr auto retryInterval = std::chrono::milliseconds(1000);

    ReloadService(const ProjectPaths& paths, const RuntimeCopy& runtime, Notify notify);

    // A scene just built: its programs' build logs become the shader errors,
    // and its stand-ins errors of their files (which are then retried).
    void attachScene(Demo::LogoScene& scene);
    // Track sources reload through files, which knows the studio's own saves
    // by their bytes.
    void attachEditor(Tarnvel::TrackEditor& editor, Tarnvel::TrackFiles& files);

    // The files the watcher reported. True when something reached the scene
    // or the tracks: the picture is stale.
    bool handle(const std::vector<std::filesystem::path>& changed, Clock::time_point now = Clock::now());
    // Tries the files in error again once they have waited retryInterval.
    bool retry(Clock::time_point now = Clock::now());

    // Why a file does not load, by its path in the project
    // ("data/img/foo.png", "content/tracks/camx.txt").
    const std::map<std::string, std::string>& fileErrors() const { return errors; }
    // GL's build log made readable, by program (the pass's name, "particles").
    const std::map<std::string, std::string>& shaderErrors() const { return shaderLogs; }

private:
    bool reload(const std::filesystem::path& file);
    bool reloadShader(const std::string& relative);
    bool rebuildProgram(Tarnvel::ShaderProgram& program, const std::string& fragment, const std::string& vertex,
        const std::string& key);
    bool reloadPicture(const std::filesystem::path& file, const std::string& relative);
    bool reloadPointCloud(const std::filesystem::path& file, const std::string& relative);
    bool reloadTrackSource(const std::filesystem::path& file);
    void fail(const std::string& file, const std::string& message);
    void loaded(const std::string& file, const std::string& text);

    const ProjectPaths& paths;
    const RuntimeCopy& runtime;
    Notify notify;
    Demo::LogoScene* scene = nullptr;
    Tarnvel::TrackEditor* editor = nullptr;
    Tarnvel::TrackFiles* files = nullptr;
    std::map<std::string, std::string> errors;
    std::map<std::string, std::string> shaderLogs;
    std::optional<Clock::time_point> nextRetry;
};

} // namespace Studio
