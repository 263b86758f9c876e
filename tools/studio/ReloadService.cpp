/*
 * Carries each changed project file into the running studio, sorted by fileKind into shaders,
 * pictures, point clouds, the tune, track sources and other data. Each kind is built or decoded
 * from the changed file before it replaces what the scene or the track editor holds, so a failure
 * leaves the old one in use. Failures go into errors, keyed by the file's project path, through
 * fail; a later success removes them through loaded. handle() reloads the watcher's files and
 * starts a retry timer while errors remain. retry() reloads every file still in error each
 * retryInterval. attachScene and attachEditor must come first, or reloads that need a scene or
 * editor do nothing.
 */
#include "ReloadService.hpp"

#include "ShaderErrors.hpp"
#include "StudioError.hpp"

#include "LogoScene.hpp"
#include "PointCloudReader.hpp"
#include "ShowConstants.hpp"
#include "core/DataRoot.hpp"
#include "core/Texception.hpp"
#include "gfx/Image.hpp"
#include "gfx/ShaderProgram.hpp"
#include "sync/TrackEditor.hpp"
#include "sync/TrackFiles.hpp"
#include "sync/TrackText.hpp"

#include <algorithm>
#include <cstring>

namespace fs = std::filesystem;

namespace Studio {

namespace {

// rfind from position 0 can only match at the start, so this is a prefix test: "shaders/a.frag"
// with "shaders/" is true.
bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The project-path key of a track's source, e.g. "camx" gives "content/tracks/camx.txt"; fail and
// loaded use this key for track sources.
std::string trackSourceName(const std::string& name)
{
    return "content/tracks/" + name + ".txt";
}

} // namespace

FileKind fileKind(const ProjectPaths& paths, const fs::path& file)
{
    // Track sources are known by their folder alone. Any non-.txt file there is Other, even if its
    // relative data path would match a later test.
    if (file.parent_path() == paths.trackSources) {
        return file.extension() == ".txt" ? FileKind::TrackSource : FileKind::Other;
    }
    const std::string relative = paths.dataRelative(file);
    // An empty relative path means the file lies outside data/.
    if (relative.empty()) {
        return FileKind::Other;
    }
    if (startsWith(relative, "shaders/")) {
        return FileKind::Shader;
    }
    // Only the exact files the scene lists count as pictures or point clouds; any other image
    // under data/ is Other.
    if (std::find(Demo::LogoScene::imageFiles().begin(), Demo::LogoScene::imageFiles().end(), relative)
        != Demo::LogoScene::imageFiles().end()) {
        return FileKind::Picture;
    }
    if (std::find(Demo::LogoScene::pointCloudFiles().begin(), Demo::LogoScene::pointCloudFiles().end(), relative)
        != Demo::LogoScene::pointCloudFiles().end()) {
        return FileKind::PointCloud;
    }
    if (relative == Demo::Show::tuneFile) {
        return FileKind::Tune;
    }
    return FileKind::Other;
}

ReloadService::ReloadService(const ProjectPaths& projectPaths, const RuntimeCopy& runtimeCopy, Notify notifier)
    : paths(projectPaths)
    , runtime(runtimeCopy)
    , notify(std::move(notifier))
{
}

void ReloadService::attachScene(Demo::LogoScene& built)
{
    // The logs are cleared first so that logs from an earlier scene do not outlive it; only
    // programs that failed to link get an entry.
    scene = &built;
    // A program that did not build now shows why.
    shaderLogs.clear();
    const std::string root = paths.runtimeData.string();
    for (const auto& pass : built.passes()) {
        if (pass.program && !pass.program->linked()) {
            shaderLogs[pass.name] = readableShaderLog(pass.program->buildLog(), root, "data");
        }
    }
    // Both clouds share the "particles" key, so when both fail, the second cloud's log is the one
    // kept.
    for (auto* cloud : {&built.jooh(), &built.mies()}) {
        if (!cloud->shader().linked()) {
            shaderLogs["particles"] = readableShaderLog(cloud->shader().buildLog(), root, "data");
        }
    }
    for (const Demo::LoadFault& fault : built.loadFaults()) {
        const bool picture = startsWith(fault.file, "img/");
        fail("data/" + fault.file,
            "data/" + fault.file + " " + fault.reason + (picture ? ": a checker stands in for it until it loads"
                                                                 : ": a small cube stands in for it until it loads"));
    }
}

void ReloadService::attachEditor(Tarnvel::TrackEditor& trackEditor, Tarnvel::TrackFiles& trackFiles)
{
    editor = &trackEditor;
    files = &trackFiles;
}

bool ReloadService::handle(const std::vector<fs::path>& changed, Clock::time_point now)
{
    if (changed.empty()) {
        return false;
    }
    bool stale = false;
    for (const fs::path& file : changed) {
        // reload comes first so every file is reloaded even after one has already made the picture
        // stale.
        stale = reload(file) || stale;
    }
    // The timer starts only when none is pending, so a stream of changes does not keep pushing the
    // retry back.
    if (!errors.empty() && !nextRetry) {
        nextRetry = now + retryInterval;
    }
    return stale;
}

bool ReloadService::retry(Clock::time_point now)
{
    if (errors.empty()) {
        // Nothing is in error, so any pending retry is dropped.
        nextRetry.reset();
        return false;
    }
    if (!nextRetry) {
        nextRetry = now + retryInterval;
        return false;
    }
    if (now < *nextRetry) {
        return false;
    }
    // The next retry is scheduled before this one runs; a file that still fails waits another
    // retryInterval.
    nextRetry = now + retryInterval;
    // The keys are copied first because reload calls fail and loaded, which change errors during
    // the loop.
    std::vector<fs::path> files;
    for (const auto& [file, message] : errors) {
        // A key such as "data/img/foo.png" becomes the project root joined with that path.
        files.push_back(paths.root / file);
    }
    bool stale = false;
    for (const fs::path& file : files) {
        stale = reload(file) || stale;
    }
    return stale;
}

bool ReloadService::reload(const fs::path& file)
{
    const FileKind kind = fileKind(paths, file);
    if (kind == FileKind::TrackSource) {
        return reloadTrackSource(file);
    }
    const std::string relative = paths.dataRelative(file);
    std::error_code error;
    // Other files never reach the scene. Those under data/ are still copied into the runtime copy,
    // and a failed copy is reported once but not held for retry.
    if (kind == FileKind::Other) {
        // Nothing the scene reads, but the runtime copy stays in step with data/.
        if (!relative.empty() && fs::is_regular_file(file, error)) {
            try {
                runtime.copyDataFile(file);
            } catch (const StudioError& failure) {
                notify(failure.what(), Tone::Failed);
            }
        }
        return false;
    }
    // The file is missing. This is reported only when the runtime copy has that file and the file
    // is not already in error.
    if (!fs::is_regular_file(file, error)) {
        // An editor's temp file renamed away is no news; a file of the show
        // that went is.
        if (fs::exists(paths.runtimeData / relative, error) && !errors.count("data/" + relative)) {
            notify("data/" + relative + " is gone; the studio keeps what it loaded", Tone::Failed);
        }
        return false;
    }
    switch (kind) {
    case FileKind::Picture:
        return reloadPicture(file, relative);
    case FileKind::PointCloud:
        return reloadPointCloud(file, relative);
    case FileKind::Shader:
        // Shaders are copied before building because reloadShader reads them from the runtime data
        // root, not from the project.
        try {
            runtime.copyDataFile(file);
        } catch (const StudioError& failure) {
            notify(failure.what(), Tone::Failed);
            return false;
        }
        return reloadShader(relative);
    case FileKind::Tune:
        // The tune is copied but never reloaded live, so it returns false.
        try {
            runtime.copyDataFile(file);
        } catch (const StudioError& failure) {
            notify(failure.what(), Tone::Failed);
            return false;
        }
        notify("the tune changed on disk: start the studio again to hear it", Tone::Said);
        return false;
    default:
        return false;
    }
}

bool ReloadService::reloadPicture(const fs::path& file, const std::string& relative)
{
    const std::string name = "data/" + relative;
    // Decoded whole before anything changes: a picture still being written
    // leaves the last good one drawing.
    std::optional<Tarnvel::Image> image;
    // Decoding throws Texception for a file that is not a picture yet.
    try {
        image.emplace(file.string(), 4);
    } catch (const Tarnvel::Texception&) {
        // Still the fault it was: what it said at first (a stand-in, or the
        // last good one) still holds.
        if (errors.count(name) > 0) {
            // Already in error: its first message stays, and nothing is said again.
            return false;
        }
        fail(name, name + " does not decode as a picture (yet): the last good one stays until it does");
        return false;
    }
    try {
        runtime.copyDataFile(file);
    } catch (const StudioError& failure) {
        // A failed copy is held as an error, so the picture is tried again later.
        fail(name, failure.what());
        return false;
    }
    // Without a scene, or when the scene refuses the name, nothing is marked stale and any error
    // entry stays.
    if (!scene || !scene->replaceImage(relative, *image)) {
        return false;
    }
    loaded(name, "reloaded " + name);
    return true;
}

bool ReloadService::reloadPointCloud(const fs::path& file, const std::string& relative)
{
    const std::string name = "data/" + relative;
    std::vector<Demo::Point> points;
    try {
        // readPointCloudChecked reports a bad cloud as a runtime_error; the same silence on repeat
        // as for pictures follows.
        points = Demo::readPointCloudChecked(file.c_str());
    } catch (const std::runtime_error& failure) {
        if (errors.count(name) > 0) {
            return false;
        }
        fail(name, name + " " + failure.what() + ": the last good cloud stays until it loads");
        return false;
    }
    try {
        runtime.copyDataFile(file);
    } catch (const StudioError& failure) {
        fail(name, failure.what());
        return false;
    }
    if (!scene || !scene->replacePointCloud(relative, points)) {
        return false;
    }
    // The count goes into the message, e.g. "reloaded data/x.ply (1200 points)".
    loaded(name, "reloaded " + name + " (" + std::to_string(points.size()) + " points)");
    return true;
}

bool ReloadService::rebuildProgram(Tarnvel::ShaderProgram& program, const std::string& fragment,
    const std::string& vertex, const std::string& key)
{
    // The fresh program is built from file paths under the runtime data root.
    Tarnvel::ShaderProgram fresh(fragment, vertex);
    if (!fresh.linked()) {
        // The working program stays in use; the log says where the fault is.
        shaderLogs[key] = readableShaderLog(fresh.buildLog(), paths.runtimeData.string(), "data");
        return false;
    }
    // Only a linked program is swapped in, and its log under key is removed.
    program.swap(fresh);
    shaderLogs.erase(key);
    return true;
}

bool ReloadService::reloadShader(const std::string& relative)
{
    if (!scene) {
        return false;
    }
    const Tarnvel::DataRoot root(paths.runtimeData.string());
    bool used = false;
    // A file may belong to several shader entries, so the loop does not stop at the first match.
    for (const Demo::LogoScene::ShaderFiles& shader : Demo::LogoScene::shaderFiles()) {
        if (relative != shader.fragment && relative != shader.vertex) {
            continue;
        }
        used = true;
        // The programs the files build: the pass's, or both clouds' for the
        // particles.
        std::vector<Tarnvel::ShaderProgram*> programs;
        for (const auto& pass : scene->passes()) {
            if (pass.program && std::strcmp(pass.name, shader.pass) == 0) {
                programs.push_back(pass.program);
            }
        }
        // For particles the programs are both clouds' shaders, replacing whatever the pass list
        // gave.
        if (std::strcmp(shader.pass, "particles") == 0) {
            programs = {&scene->jooh().shader(), &scene->mies().shader()};
        }
        // With no program to rebuild this stays false, so no "reloaded" is said.
        bool built = !programs.empty();
        for (Tarnvel::ShaderProgram* program : programs) {
            // The rebuild is called before "&& built" so every program is rebuilt even after an
            // earlier one failed.
            built = rebuildProgram(*program, root.path(shader.fragment), root.path(shader.vertex), shader.pass) && built;
        }
        if (built) {
            notify("reloaded data/" + relative + " (" + shader.pass + ")", Tone::Said);
        }
    }
    if (!used) {
        notify("data/" + relative + " is not a shader of the show", Tone::Said);
    }
    // True whenever the file belongs to a shader entry, even when no program was swapped in.
    return used;
}

bool ReloadService::reloadTrackSource(const fs::path& file)
{
    // The stem names the track: ".../camx.txt" gives "camx". A name the editor lacks is ignored.
    const std::string name = file.stem().string();
    const std::string source = trackSourceName(name);
    if (!editor || !files) {
        return false;
    }
    const std::optional<std::size_t> track = editor->findTrack(name);
    if (!track) {
        return false;
    }
    std::error_code error;
    if (!fs::is_regular_file(file, error)) {
        return false;
    }
    try {
        // Read before reloadSource, whose outcome decides whether the error is cleared below.
        const bool wasInError = errors.count(source) > 0;
        const Tarnvel::SourceReload result = files->reloadSource(*editor, *track);
        // The studio's own save read back, or a touch: no news, unless the
        // file was in error and is now back to what the studio holds.
        if (result == Tarnvel::SourceReload::Unchanged && !wasInError) {
            return false;
        }
        // The runtime copy of the track is compiled again whenever the reload is not silent,
        // including an Unchanged file that was in error.
        runtime.compileTrack(name);
        const bool changed
            = result == Tarnvel::SourceReload::Replaced || result == Tarnvel::SourceReload::ReplacedEdits;
        std::string said = "reloaded " + source;
        if (result == Tarnvel::SourceReload::ReplacedEdits) {
            said += " (it replaced unsaved edits of that track: Ctrl+Z brings them back)";
        }
        // A file fixed back to what the studio holds changes no key, but the
        // author still wants to see that it was read.
        if (changed || wasInError) {
            loaded(source, said);
        }
        return changed;
    } catch (const std::exception& failure) {
        // Any std::exception from reloading or compiling becomes an error held under the source
        // key.
        fail(source, std::string(failure.what()) + " (the studio keeps the keys it has)");
        return false;
    }
}

void ReloadService::fail(const std::string& file, const std::string& message)
{
    // A retry that fails the same way is no news.
    const auto known = errors.find(file);
    // The same message for the same file is dropped, so each retry does not repeat it.
    if (known != errors.end() && known->second == message) {
        return;
    }
    errors[file] = message;
    // Held: the text stays in errors until loaded clears it.
    notify(message, Tone::Held);
}

void ReloadService::loaded(const std::string& file, const std::string& text)
{
    // Erasing is harmless when the file was not in error.
    errors.erase(file);
    notify(text, Tone::Said);
}

} // namespace Studio
