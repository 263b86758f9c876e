#include "StudioApp.hpp"

#include "KeysWatch.hpp"
#include "StudioError.hpp"
#include "TimelineLayout.hpp"
#include "TrackGroups.hpp"

#include "LogoScene.hpp"
#include "core/Window.hpp"
#include "gfx/Fbo.hpp"
#include "gfx/FboStack.hpp"
#include "gfx/ShaderProgram.hpp"
#include "sync/MusicPlayer.hpp"
#include "sync/SyncDevice.hpp"
#include "sync/TrackError.hpp"
#include "sync/TrackText.hpp"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Studio {

namespace {

constexpr const char* windowTitle = "Kelmiraput Studio";
// Paused and untouched, the studio sleeps until input comes or the file
// watcher wakes it; it looks round this often all the same (a file in error
// retried, a signal to stop).
constexpr double idleWakeSeconds = 0.25;
// How long input waits for a pre-roll under way before the window is drawn
// between its slices, unless the pre-roll is about to end (its result shows
// sooner than a UI frame drawn in between would delay it).
constexpr double prerollInputWaitSeconds = 0.3;
constexpr double prerollEndingSeconds = 0.1;
// A window being resized is built at its new size once it rests this long.
constexpr auto resizeDelay = std::chrono::milliseconds(300);

// The music player as the transport sees it.
class PlayerMusic : public TransportMusic {
public:
    explicit PlayerMusic(Tarnvel::MusicPlayer& musicPlayer)
        : player(musicPlayer)
    {
    }
    double seconds() override { return player.seconds(); }
    double lengthSeconds() const override { return player.lengthSeconds(); }
    void seek(double seconds) override { player.seek(seconds); }
    void pause() override { player.pause(); }
    void resume() override { player.resume(); }

private:
    Tarnvel::MusicPlayer& player;
};

std::string barBeat(double row)
{
    const long whole = static_cast<long>(std::floor(std::max(row, 0.0)));
    char text[32];
    std::snprintf(text, sizeof text, "%ld.%ld", whole / rowsPerBar + 1, (whole % rowsPerBar) / rowsPerBeat + 1);
    return text;
}

// Asked to stop by a signal (a session's logout, Ctrl+C in the terminal):
// the studio closes as by its close box. The sound library's own handlers,
// which would swallow these, are replaced.
volatile std::sig_atomic_t stopAsked = 0;

extern "C" void askToStop(int)
{
    stopAsked = 1;
}

} // namespace

StudioApp::StudioApp(const StudioOptions& studioOptions, const ProjectPaths& projectPaths)
    : options(studioOptions)
    , paths(projectPaths)
    , lock(paths.runtimeData)
    , runtime(paths)
    , files(paths.trackSources.string(), runtime.trackBase())
    , status(studioOptions.statusFile)
    , preview(studioOptions.preview)
    , recovery(paths.recovery)
{
    for (const std::string& failure : runtime.syncAll()) {
        note(failure, true);
    }
    // Before any window: a source that can't be read stops the studio here.
    editor.emplace(files.load(sceneTrackNames()));
    // A file's error is shown in the errors window while it stands and goes
    // when the file loads; only the log keeps it.
    reloads = std::make_unique<ReloadService>(paths, runtime, [this](const std::string& text, ReloadService::Tone tone) {
        if (tone == ReloadService::Tone::Held) {
            std::fprintf(stderr, "studio: %s\n", text.c_str());
            std::fflush(stderr);
        } else {
            note(text, tone == ReloadService::Tone::Failed);
        }
    });
    reloads->attachEditor(*editor, files);

    Demo::ShowOptions show;
    show.window.width = options.width;
    show.window.height = options.height;
    show.window.title = windowTitle;
    show.window.resizable = true;
    // The picture is drawn into its own target and shown by present().
    show.window.scalesPicture = false;
    show.dataRoot = Tarnvel::DataRoot(paths.runtimeData.string());
    show.tune = Tarnvel::MusicClock::Live;
    // An author's picture or point cloud that does not load stands in as a
    // checker or a marker, with its error shown, instead of stopping the studio.
    show.loadFaults = Demo::LoadFaults::StandIn;
    session = std::make_unique<Demo::ShowSession>(show);

    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        std::signal(signal, askToStop);
    }

    GLFWwindow* handle = session->window().handle();
    glfwSetInputMode(handle, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    // Escape does not end the studio (it closes a text field); the window's
    // close box and Ctrl+Q do. The studio's own keys are queued here; ImGui's
    // callback chains to this one.
    glfwSetWindowUserPointer(handle, this);
    glfwSetKeyCallback(handle, [](GLFWwindow* window, int key, int, int action, int mods) {
        auto* app = static_cast<StudioApp*>(glfwGetWindowUserPointer(window));
        app->inputSeen = true;
        if (action == GLFW_PRESS || action == GLFW_REPEAT) {
            app->keyPresses.push_back({key, mods, action == GLFW_REPEAT});
        }
    });
    // Paused and untouched, the studio draws nothing: whatever the author
    // does in the window wakes it. Set before ImGui's, which chain to these.
    glfwSetCursorPosCallback(handle, [](GLFWwindow* window, double, double) { touched(window); });
    glfwSetMouseButtonCallback(handle, [](GLFWwindow* window, int, int, int) { touched(window); });
    glfwSetScrollCallback(handle, [](GLFWwindow* window, double, double) { touched(window); });
    glfwSetCharCallback(handle, [](GLFWwindow* window, unsigned int) { touched(window); });
    glfwSetCursorEnterCallback(handle, [](GLFWwindow* window, int) { touched(window); });
    glfwSetWindowFocusCallback(handle, [](GLFWwindow* window, int) { touched(window); });
    glfwSetWindowRefreshCallback(handle, [](GLFWwindow* window) { touched(window); });
    glfwSetWindowSizeCallback(handle, [](GLFWwindow* window, int, int) { touched(window); });

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplGlfw_InitForOpenGL(handle, true);
    ImGui_ImplOpenGL3_Init("#version 330");

    timeline = std::make_unique<TimelinePanel>(*editor);
    Tarnvel::MusicPlayer& player = session->music();
    timeline->setWaveform(player.envelope(4096), player.lengthSeconds() * Demo::Show::rowsPerSecond);
    grid = std::make_unique<RowGrid>(*editor);
    gridPanel = std::make_unique<GridPanel>(*editor, *grid);

    music = std::make_unique<PlayerMusic>(player);
    TransportSettings settings;
    settings.rowsPerSecond = Demo::Show::rowsPerSecond;
    settings.prerollSeconds = options.preroll;
    settings.prerollFps = options.prerollFps;
    if (const std::optional<std::size_t> hold = editor->findTrack(Demo::LogoScene::blendHoldTrack)) {
        settings.blendHold = [this, track = *hold](double seconds) {
            return editor->valueAt(track, seconds * Demo::Show::rowsPerSecond);
        };
    }
    transport = std::make_unique<Transport>(*music, static_cast<TransportPicture&>(*this), settings);

    watcher = std::make_unique<FileWatcher>();
    // A saved file wakes the sleeping loop at once.
    watcher->wakeOnEvents(glfwPostEmptyEvent);
    for (const fs::path& folder : {paths.data, paths.data / "shaders", paths.data / "img", paths.data / "raw",
             paths.trackSources}) {
        std::error_code error;
        if (fs::is_directory(folder, error)) {
            watcher->watch(folder);
        }
    }

    for (const auto& [text, error] : recovery.start(*editor)) {
        note(text, error);
    }
    recovery.keepAfterEveryStep(*editor, [this](const std::string& message) { note(message, true); });
    markerPanel = std::make_unique<MarkerPanel>((paths.trackSources / "markers.list").string(),
        "content/tracks/markers.list", [this](const std::string& text, bool error) { note(text, error); });
    timeline->setMarkers(&markerPanel->markers());
    viewFile = studioViewPath(paths);
    std::string viewMessage;
    std::error_code viewError;
    const bool remembered = fs::exists(viewFile, viewError);
    const StudioView view = readStudioView(viewFile, viewMessage);
    if (!viewMessage.empty()) {
        note(viewMessage, true);
    }
    applyView(view, remembered && viewMessage.empty());
    if (options.loop) {
        timeline->setLoopRange(RowRange{options.loop->first, options.loop->second});
    }
    choosePictureSize(true);
    if (options.row) {
        transport->pause();
        transport->seekRow(*options.row);
    } else if (options.loop) {
        // An author who names a loop wants to work there, not wait for it.
        transport->seekRow(options.loop->first);
    } else if (remembered && viewMessage.empty()) {
        // Back where the author left off, paused.
        transport->pause();
        transport->seekRow(view.cursorRow);
    }
}

void StudioApp::touched(GLFWwindow* window)
{
    static_cast<StudioApp*>(glfwGetWindowUserPointer(window))->inputSeen = true;
}

StudioApp::~StudioApp()
{
    // Its thread wakes GLFW, which goes with the session.
    watcher.reset();
    renderJob.reset();
    renderFolder.reset();
    timer.reset();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    editor->setLiveDevice(nullptr);
    session.reset();
}

Demo::LogoScene& StudioApp::scene()
{
    return static_cast<Demo::LogoScene&>(session->demo().currentScene());
}

void StudioApp::buildScene()
{
    timer.reset();
    session->buildDemo();
    // The rebuild read the tracks from their files again: the editor's keys
    // (unsaved ones too) go back into the device.
    editor->setLiveDevice(&Tarnvel::SyncDevice::instance().record());
    Demo::LogoScene& built = scene();
    timer = std::make_unique<PassTimer>(built.passes().size());
    built.setPassObserver([this](std::size_t pass, bool finished) {
        if (finished) {
            timer->end(pass);
        } else {
            timer->begin(pass);
        }
    });
    // Its programs' build logs and its stand-ins are errors to show.
    reloads->attachScene(built);
    ++sceneBuilds;
}

void StudioApp::choosePictureSize(bool force)
{
    Tarnvel::Window& window = session->window();
    const Tarnvel::PixelRect full = Tarnvel::fitPicture(window.framebufferWidth(), window.framebufferHeight(), 16, 9);
    const int divisor = static_cast<int>(preview);
    const int width = std::max(64, full.width / divisor) & ~1;
    const int height = std::max(36, full.height / divisor) & ~1;
    wantedSize.reset();
    if (!force && width == renderWidth && height == renderHeight) {
        return;
    }
    const double at = transport->seconds();

    session->dropDemo();
    dropKeptPictures();
    transport->pictureChanged();
    for (Tarnvel::Fbo** target : {&picture, &sketch}) {
        if (*target) {
            Tarnvel::releaseFbo(**target);
            *target = nullptr;
        }
    }
    renderWidth = width;
    renderHeight = height;
    window.setPictureSize(width, height);
    buildScene();
    picture = &Tarnvel::createFbo(1, width, height, false);
    sketch = &Tarnvel::createFbo(1, width, height, false);
    // Framebuffers of sizes no longer shown go now.
    Tarnvel::deleteReleasedFbos();
    transport->seekSeconds(at);
}

void StudioApp::placeClock(double seconds)
{
    // A pre-roll starts from no trails, as the show does: the one it reaches
    // back to has faded out by its end, which another position's would not.
    scene().placeClock(seconds);
    scene().clearState();
}

void StudioApp::renderUnseen(double dt, FreshPicture fresh)
{
    renderFrame(dt, fresh, false);
}

void StudioApp::renderShown(double dt, FreshPicture fresh)
{
    Tarnvel::FboStack::push(*picture);
    // A replayed frame runs only some of the passes: the times shown stay
    // those of the last frame rendered whole.
    const bool timed = fresh.use != FreshPicture::Use::Replay;
    if (timed) {
        timer->beginFrame();
    }
    renderFrame(dt, fresh, true);
    if (timed) {
        timer->endFrame();
    }
    Tarnvel::FboStack::pop(*picture);
}

void StudioApp::renderSketch(double dt)
{
    Tarnvel::FboStack::push(*sketch);
    timer->beginFrame();
    renderFrame(dt, {}, true);
    timer->endFrame();
    Tarnvel::FboStack::pop(*sketch);
}

void StudioApp::renderFrame(double dt, FreshPicture fresh, bool windowPass)
{
    // Flying, the scene draws from the flown pose.
    scene().overrideCamera(fly.pose());
    session->demo().update(dt);
    Demo::LogoScene& shown = scene();
    const Tarnvel::Fbo& brought = shown.framebuffer(Demo::LogoScene::Frame::DirBlur);
    const auto copy = [&brought](const Tarnvel::Fbo& from, const Tarnvel::Fbo& to) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from.id());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.id());
        glBlitFramebuffer(0, 0, brought.width(), brought.height(), 0, 0, brought.width(), brought.height(),
            GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Back to what the stack has bound (the picture, for the window pass).
        if (Tarnvel::Fbo* top = Tarnvel::FboStack::top()) {
            top->rebind();
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    };
    if (fresh.use == FreshPicture::Use::Replay && fresh.slot < keptPictures.size()) {
        copy(*keptPictures[fresh.slot], brought);
        shown.renderFromBlend(windowPass);
        return;
    }
    if (windowPass) {
        shown.render();
    } else {
        shown.renderState();
    }
    if (fresh.use == FreshPicture::Use::Keep) {
        while (keptPictures.size() <= fresh.slot) {
            keptPictures.push_back(&Tarnvel::createFbo(1, brought.width(), brought.height(), false));
        }
        copy(brought, *keptPictures[fresh.slot]);
    }
}

void StudioApp::dropKeptPictures()
{
    for (Tarnvel::Fbo* kept : keptPictures) {
        Tarnvel::releaseFbo(*kept);
    }
    keptPictures.clear();
}

void StudioApp::present()
{
    Tarnvel::Window& window = session->window();
    const int width = window.framebufferWidth();
    const int height = window.framebufferHeight();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(0.07f, 0.07f, 0.08f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);

    // The picture's area, in GL's pixels (origin lower left).
    const PanelRect panel = layout.layOut(static_cast<float>(width), static_cast<float>(height), uiShown).picture;
    const Tarnvel::PixelRect area {static_cast<int>(panel.x), height - static_cast<int>(panel.y + panel.height),
        static_cast<int>(panel.width), static_cast<int>(panel.height)};
    Tarnvel::PixelRect shown = Tarnvel::fitPicture(area.width, area.height, renderWidth, renderHeight);
    if (shown.width <= 0 || shown.height <= 0 || !picture) {
        return;
    }
    shown.x += area.x;
    shown.y += area.y;
    pictureArea = shown;
    // Only a settled frame is ever in the picture; a scrub's cold frames are
    // in the sketch, shown while the mouse drags (and said so).
    glBindFramebuffer(GL_READ_FRAMEBUFFER, (transport->showsSketch() ? sketch : picture)->id());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, renderWidth, renderHeight, shown.x, shown.y, shown.x + shown.width,
        shown.y + shown.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void StudioApp::handleFileChanges()
{
    const std::vector<fs::path> changed = watcher->changed();
    const bool markers = std::find(changed.begin(), changed.end(), fs::path(markerPanel->path())) != changed.end();
    if (markers) {
        markerPanel->fileChanged();
    }
    // Each file reloads on its own (a picture, a cloud, a program, a track),
    // at the same music position: nothing else is built again.
    const bool reloaded = reloads->handle(changed);
    const bool retried = reloads->retry();
    // A track source's keys reach the transport as an edit, which knows what
    // they touch, and a file the studio does not read (an editor's scratch
    // copy beside a source) touches nothing, not even the window: a save's
    // temporary file must not hold up the pre-roll of the source renamed
    // over it. Anything else may change any pass.
    const auto kindOf = [this](const fs::path& file) { return fileKind(paths, file); };
    const bool sceneFiles = retried || std::any_of(changed.begin(), changed.end(), [&](const fs::path& file) {
        const FileKind kind = kindOf(file);
        return kind != FileKind::TrackSource && kind != FileKind::Other;
    });
    if (sceneFiles) {
        transport->pictureChanged();
    }
    const bool read = std::any_of(changed.begin(), changed.end(), [&](const fs::path& file) {
        return kindOf(file) != FileKind::Other;
    });
    if (read || markers || reloaded || retried) {
        lastFileChange = Clock::now();
    }
}

void StudioApp::save()
{
    const std::size_t count = editor->changedTracks().size();
    std::vector<std::string> failures = files.save(*editor);
    try {
        recovery.keepCurrent(*editor);
    } catch (const StudioError& error) {
        failures.push_back(error.what());
    }
    for (const std::string& failure : failures) {
        note(failure, true);
    }
    if (failures.empty()) {
        note(count == 0 ? "nothing to save" : "saved " + std::to_string(count) + " track(s) to content/tracks");
    }
}

void StudioApp::startRender()
{
    if (renderJob && renderJob->state() == RenderJob::State::Running) {
        note("a render is running already");
        return;
    }
    try {
        renderJob.reset();
        renderFolder.reset();
        RenderRequest request;
        request.captureTool = paths.binDir / "kelmiraput-capture";
        if (!fs::exists(request.captureTool)) {
            throw StudioError("no " + request.captureTool.string() + ": build kelmiraput-capture first");
        }
        renderFolder = std::make_unique<RenderFolder>(paths.runtimeData, RenderFolder::tracksOf(*editor));
        request.workDir = renderFolder->path();
        request.out = options.renderOut.empty() ? paths.renderOut
                                                : fs::absolute(options.renderOut);
        request.width = 1280;
        request.height = 720;
        request.fps = 30.0;
        const std::optional<RowRange> loop = timeline->loopRange();
        if (loop && looping) {
            request.fromRow = loop->from;
            request.untilRow = loop->to;
        }
        renderJob = std::make_unique<RenderJob>(request);
        note("rendering to " + request.out.string());
    } catch (const std::exception& error) {
        note(std::string("render: ") + error.what(), true);
    }
}

void StudioApp::note(const std::string& text, bool error)
{
    std::fprintf(error ? stderr : stdout, "studio: %s\n", text.c_str());
    std::fflush(error ? stderr : stdout);
    notes.push_back({text, error, Clock::now()});
    ++notesMade;
    while (notes.size() > 6) {
        notes.pop_front();
    }
}

void StudioApp::handleKeys()
{
    std::vector<KeyPress> presses;
    presses.swap(keyPresses);
    timelineCommands.clear();
    const ImGuiIO& io = ImGui::GetIO();
    if (recovery.state() == Recovery::State::Offered) {
        // Enter applies the recovered edits, Escape puts them off.
        for (const KeyPress& press : presses) {
            if (press.key == GLFW_KEY_ENTER || press.key == GLFW_KEY_KP_ENTER) {
                recoveryEnter = true;
            } else if (press.key == GLFW_KEY_ESCAPE) {
                recoveryEscape = true;
            }
        }
        return;
    }
    if (io.WantTextInput) {
        return;
    }
    for (const KeyPress& press : presses) {
        const bool ctrl = (press.mods & GLFW_MOD_CONTROL) != 0;
        const bool shift = (press.mods & GLFW_MOD_SHIFT) != 0;
        const double row = transport->row();
        const double jump = shift ? rowsPerBar : rowsPerBeat;
        const std::optional<PanelLayout::BorderMove> move = PanelLayout::borderMoveForKey(press.key, press.mods);
        // Flying, the arrows turn the camera, Alt or not.
        if (move && !fly.active()) {
            // Held, the border keeps moving (the key repeats).
            if (uiShown) {
                layout.moveBorder(move->border, move->by, io.DisplaySize.x, io.DisplaySize.y);
            }
            continue;
        }
        if (gridKey(press.key, press.mods)) {
            continue;
        }
        if (press.repeat && press.key != GLFW_KEY_LEFT && press.key != GLFW_KEY_RIGHT) {
            continue;
        }
        if (const std::optional<TimelineCommand> command = timelineCommandForKey(press.key, press.mods)) {
            timelineCommands.push_back(*command);
            continue;
        }
        if (fly.active()) {
            // Flying, the letters and arrows move the camera (polled each
            // frame while held); these act once.
            bool used = true;
            switch (press.key) {
            case GLFW_KEY_ESCAPE:
            case GLFW_KEY_F:
                leaveFly();
                break;
            case GLFW_KEY_ENTER:
            case GLFW_KEY_KP_ENTER:
                if (ctrl) {
                    writeFlyKeys();
                }
                break;
            case GLFW_KEY_EQUAL:
            case GLFW_KEY_KP_ADD:
                fly.faster(1);
                break;
            case GLFW_KEY_MINUS:
            case GLFW_KEY_KP_SUBTRACT:
                fly.faster(-1);
                break;
            case GLFW_KEY_SPACE:
                // Playing, the tracks drive the camera again.
                leaveFly();
                used = false;
                break;
            default:
                used = !ctrl
                    && (press.key == GLFW_KEY_W || press.key == GLFW_KEY_A || press.key == GLFW_KEY_S
                        || press.key == GLFW_KEY_D || press.key == GLFW_KEY_Q || press.key == GLFW_KEY_E
                        || press.key == GLFW_KEY_LEFT || press.key == GLFW_KEY_RIGHT || press.key == GLFW_KEY_UP
                        || press.key == GLFW_KEY_DOWN);
                break;
            }
            if (used) {
                continue;
            }
        }
        std::optional<double> goTo;
        if (markerPanel->handleKey(press.key, press.mods, row, goTo)) {
            if (goTo) {
                transport->seekRow(*goTo);
            }
            continue;
        }
        switch (press.key) {
        case GLFW_KEY_F:
            if (!ctrl) {
                // The arrows turn the camera while flying: the grid lets go
                // of them.
                gridFocused = false;
                enterFly();
            }
            break;
        case GLFW_KEY_LEFT_BRACKET:
            setSpeed(std::min(slowdown * 2, 4), slowHeard);
            break;
        case GLFW_KEY_RIGHT_BRACKET:
            setSpeed(std::max(slowdown / 2, 1), slowHeard);
            break;
        case GLFW_KEY_BACKSLASH:
            setSpeed(slowdown, !slowHeard);
            break;
        case GLFW_KEY_F1:
            uiShown = !uiShown;
            break;
        case GLFW_KEY_G:
            if (ctrl) {
                layout.setGridShown(!layout.showsGrid());
                gridFocused = gridFocused && layout.showsGrid();
            } else {
                layout.setGridShown(true);
                uiShown = true;
                gridFocused = !gridFocused;
            }
            break;
        case GLFW_KEY_TAB:
            if (!ctrl) {
                uiShown = !uiShown;
            }
            break;
        case GLFW_KEY_SPACE:
            if (!ctrl) {
                transport->togglePlay();
            }
            break;
        case GLFW_KEY_LEFT:
            if (!ctrl) {
                transport->seekRow(stepOnGrid(row, jump, -1));
            }
            break;
        case GLFW_KEY_RIGHT:
            if (!ctrl) {
                transport->seekRow(stepOnGrid(row, jump, 1));
            }
            break;
        case GLFW_KEY_HOME:
            transport->seekRow(0.0);
            break;
        case GLFW_KEY_S:
            if (ctrl) {
                save();
            }
            break;
        case GLFW_KEY_Q:
            if (ctrl) {
                glfwSetWindowShouldClose(session->window().handle(), GLFW_TRUE);
            }
            break;
        case GLFW_KEY_R:
            if (ctrl) {
                startRender();
            }
            break;
        case GLFW_KEY_P:
            if (!ctrl) {
                preview = preview == PreviewSize::Full ? PreviewSize::Half
                    : preview == PreviewSize::Half     ? PreviewSize::Quarter
                                                       : PreviewSize::Full;
                choosePictureSize(true);
            }
            break;
        case GLFW_KEY_L:
            if (!ctrl) {
                looping = !looping;
            }
            break;
        default:
            break;
        }
    }
}

void StudioApp::drawStatusBar()
{
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos({0.0f, 0.0f});
    ImGui::SetNextWindowSize({io.DisplaySize.x, PanelLayout::statusHeight});
    ImGui::Begin("##status", nullptr,
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings
            | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoBackground);
    const double row = transport->row();
    const double seconds = row / Demo::Show::rowsPerSecond;
    ImGui::Text("%s  row %.1f  bar %s  %.2f s  %.1f fps  |", transport->paused() ? "paused " : "playing", row,
        barBeat(row).c_str(), seconds, frameRate.perSecond());
    const auto& times = timer ? timer->milliseconds() : std::vector<double>();
    const auto& passes = scene().passes();
    for (std::size_t pass = 0; pass < times.size() && pass < passes.size(); ++pass) {
        ImGui::SameLine();
        ImGui::Text("%s %.1f", passes[pass].name, times[pass]);
    }
    ImGui::SameLine();
    ImGui::Text("ms (%s) | %dx%d %s%s | %zu unsaved", timer && timer->onGpu() ? "GL timer" : "waited", renderWidth,
        renderHeight,
        preview == PreviewSize::Full ? "full" : preview == PreviewSize::Half ? "half" : "quarter",
        looping && timeline->loopRange() ? " | loop" : "", editor->changedTracks().size());
    if (slowdown > 1) {
        ImGui::SameLine();
        ImGui::TextColored({1.0f, 0.8f, 0.3f, 1.0f}, "| 1/%d speed%s", slowdown, slowHeard ? "" : ", muted");
    }
    if (fly.active()) {
        ImGui::SameLine();
        ImGui::TextColored({1.0f, 0.8f, 0.3f, 1.0f}, "| flying");
    }
    if (const Marker* section = markerPanel->markers().current(row)) {
        ImGui::SameLine();
        ImGui::Text("| %s", section->name.c_str());
    }
    ImGui::End();
}

void StudioApp::drawTimeline()
{
    const ImGuiIO& io = ImGui::GetIO();
    const Panels panels = layout.layOut(io.DisplaySize.x, io.DisplaySize.y, true);
    // The panels lie side by side over the cleared window, whose colour is
    // their background: painting one under them again is a layer of pixels
    // for nothing, and pixels are most of a UI frame on a software renderer.
    const ImGuiWindowFlags fixed = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse
        | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoBackground;

    TimelineFrame frame;
    frame.currentRow = transport->row();
    frame.shortcuts = recovery.state() != Recovery::State::Offered;
    frame.commands = timelineCommands;

    ImGui::SetNextWindowPos({panels.timeline.x, panels.timeline.y});
    ImGui::SetNextWindowSize({panels.timeline.width, panels.timeline.height});
    ImGui::Begin("Timeline", nullptr, fixed);
    const TimelineActions actions = timeline->draw(frame);
    ImGui::End();

    ImGui::SetNextWindowPos({panels.inspector.x, panels.inspector.y});
    ImGui::SetNextWindowSize({panels.inspector.width, panels.inspector.height});
    ImGui::Begin("Key", nullptr, fixed);
    timeline->drawInspector(frame);
    drawAuthoring();
    ImGui::Separator();
    ImGui::TextWrapped("Space play/pause, Left/Right a beat (Shift: a bar), Home start, L loop %s, "
                       "P preview size, Ctrl+S save, Ctrl+R render, F1/Tab hide the UI, "
                       "G the grid's keyboard, Ctrl+G show/hide the grid, Alt+arrows (Shift: the Key panel's) "
                       "move the panels' borders.",
        looping ? "on" : "off");
    for (const Note& shown : notes) {
        ImGui::PushStyleColor(ImGuiCol_Text, shown.error ? ImVec4(1.0f, 0.45f, 0.4f, 1.0f) : ImVec4(0.7f, 0.85f, 0.7f, 1.0f));
        ImGui::TextWrapped("%s", shown.text.c_str());
        ImGui::PopStyleColor();
    }
    ImGui::End();

    drawGrid(panels);

    if (actions.seekRow) {
        if (actions.scrubbing) {
            transport->scrubTo(*actions.seekRow);
        } else {
            transport->seekRow(*actions.seekRow);
        }
    }
    if (transport->scrubbing() && !actions.scrubbing) {
        transport->endScrub();
    }
}

bool StudioApp::takeGridKeys()
{
    if (!gridFocused || recovery.state() == Recovery::State::Offered || ImGui::GetIO().WantTextInput) {
        return false;
    }
    bool took = false;
    std::vector<KeyPress> left;
    for (const KeyPress& press : keyPresses) {
        // In order: once a press is not the grid's, the rest wait for the
        // frame's own handling (G or a click may take the keyboard back).
        if (left.empty() && gridKey(press.key, press.mods)) {
            took = true;
        } else {
            left.push_back(press);
        }
    }
    keyPresses.swap(left);
    return took;
}

bool StudioApp::gridKey(int key, int mods)
{
    if (!gridFocused || !uiShown || !layout.showsGrid()) {
        return false;
    }
    const std::optional<GridCommand> command = gridCommandForKey(key, mods);
    if (!command) {
        return false;
    }
    if (command->kind == GridCommand::Kind::Escape && !grid->typing() && !grid->hasBlock()) {
        gridFocused = false;
        return true;
    }
    const RowGrid::Outcome outcome = grid->apply(*command);
    if (outcome.seekRow) {
        transport->seekRow(*outcome.seekRow);
    }
    if (!outcome.error.empty()) {
        note(outcome.error, true);
    }
    return true;
}

void StudioApp::drawGrid(const Panels& panels)
{
    if (!layout.showsGrid() || panels.grid.width <= 0.0f) {
        return;
    }
    // The grid's columns are the timeline's lanes; its rows the tune's, and
    // on to the last key.
    double rows = session->music().lengthSeconds() * Demo::Show::rowsPerSecond;
    for (std::size_t track = 0; track < editor->trackCount(); ++track) {
        if (!editor->keys(track).empty()) {
            rows = std::max(rows, editor->keys(track).back().row + 1.0);
        }
    }
    grid->setRowCount(static_cast<int32_t>(std::min(std::ceil(rows), 2147483647.0)));
    GridFrame frame;
    frame.currentRow = transport->row();
    frame.focused = gridFocused;
    std::vector<std::size_t> columns;
    for (const TimelinePanel::ShownTrack& shown : timeline->shownTracks()) {
        columns.push_back(shown.track);
        frame.columnGroups.push_back(TimelinePanel::groupName(shown.group));
    }
    grid->setColumns(std::move(columns));
    grid->follow(frame.currentRow);

    ImGui::SetNextWindowPos({panels.grid.x, panels.grid.y});
    ImGui::SetNextWindowSize({panels.grid.width, panels.grid.height});
    ImGui::Begin(gridFocused ? "Grid (keys: G or Escape to leave)###Grid" : "Grid (G for its keys)###Grid", nullptr,
        ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse
            | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoBackground
            | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    const GridActions actions = gridPanel->draw(frame);
    // A click in the grid gives it the keyboard, one elsewhere takes it back.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && recovery.state() != Recovery::State::Offered) {
        // (The cell's own press makes it the active item, which a plain
        // hover test would let block the window.)
        gridFocused = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    }
    ImGui::End();
    if (actions.clicked && actions.clicked->seekRow) {
        transport->seekRow(*actions.clicked->seekRow);
    }
}

void StudioApp::drawErrors()
{
    const auto& shaderErrors = reloads->shaderErrors();
    const auto& fileErrors = reloads->fileErrors();
    if (shaderErrors.empty() && fileErrors.empty()) {
        return;
    }
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos({10.0f, PanelLayout::statusHeight + 10.0f}, ImGuiCond_Always);
    ImGui::SetNextWindowSizeConstraints({200.0f, 0.0f}, {io.DisplaySize.x * 0.6f, io.DisplaySize.y * 0.5f});
    ImGui::SetNextWindowBgAlpha(0.85f);
    ImGui::Begin(shaderErrors.empty() ? "File errors" : "Shader errors", nullptr,
        ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove);
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.5f, 0.45f, 1.0f));
    if (!shaderErrors.empty()) {
        ImGui::PopStyleColor();
        ImGui::TextUnformatted("The previous working program stays in use until the file is fixed:");
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.5f, 0.45f, 1.0f));
        for (const auto& [program, log] : shaderErrors) {
            ImGui::Text("%s:", program.c_str());
            ImGui::TextUnformatted(log.c_str());
        }
    }
    // Pictures, point clouds and track sources, by the author's file name.
    for (const auto& [file, message] : fileErrors) {
        ImGui::TextUnformatted(message.c_str());
    }
    ImGui::PopStyleColor();
    ImGui::End();
}

void StudioApp::drawRenderJob()
{
    if (!renderJob) {
        return;
    }
    renderJob->poll();
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos({io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.35f}, ImGuiCond_Always, {0.5f, 0.5f});
    ImGui::SetNextWindowSize({460.0f, 0.0f});
    ImGui::Begin("Render", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse);
    const RenderRequest& request = renderJob->request();
    ImGui::TextWrapped("%s", request.out.c_str());
    if (request.fromRow) {
        ImGui::Text("rows %.0f to %.0f", *request.fromRow, request.untilRow.value_or(0.0));
    } else {
        ImGui::TextUnformatted("the whole show");
    }
    char label[64];
    std::snprintf(label, sizeof label, "%ld / %ld frames", renderJob->done(), renderJob->total());
    ImGui::ProgressBar(static_cast<float>(renderJob->fraction()), {-1.0f, 0.0f}, label);
    ImGui::TextWrapped("%s", renderJob->message().c_str());
    if (renderJob->state() == RenderJob::State::Running) {
        if (ImGui::Button("Cancel")) {
            renderJob->cancel();
        }
    } else if (ImGui::Button("Close")) {
        renderJob.reset();
    }
    ImGui::End();
}

void StudioApp::drawRecoveryOffer()
{
    for (const auto& [text, error] : recoveryPanel.draw(recovery, *editor, recoveryEnter, recoveryEscape)) {
        note(text, error);
    }
    recoveryEnter = false;
    recoveryEscape = false;
}

void StudioApp::drawSeekingState()
{
    char text[160];
    if (transport->prerollInPlace()) {
        std::snprintf(text, sizeof text, "showing the edit at row %.0f ...", transport->row());
    } else if (transport->prerolling()) {
        // The settled picture of the old position stays until the new one
        // is ready: said so over it.
        std::snprintf(text, sizeof text, "seeking to row %.0f ...", transport->row());
    } else if (transport->showsSketch()) {
        std::snprintf(text, sizeof text, "row %.0f, as a sketch: let go to see it as playing", transport->row());
    } else {
        return;
    }
    const float top = ImGui::GetIO().DisplaySize.y - static_cast<float>(pictureArea.y + pictureArea.height);
    const ImVec2 at {static_cast<float>(pictureArea.x) + 8.0f, top + 8.0f};
    const ImVec2 size = ImGui::CalcTextSize(text);
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    draw->AddRectFilled({at.x - 4.0f, at.y - 3.0f}, {at.x + size.x + 4.0f, at.y + size.y + 3.0f}, IM_COL32(0, 0, 0, 170),
        3.0f);
    draw->AddText(at, IM_COL32(255, 220, 80, 255), text);
}

void StudioApp::drawUi()
{
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    // A double click spans three frames (down, up, down): on a slow software
    // renderer that is longer than the usual half second.
    ImGui::GetIO().MouseDoubleClickTime = static_cast<float>(
        std::max(0.5, frameRate.perSecond() > 0.0 ? 3.5 / frameRate.perSecond() : 0.5));
    const Clock::time_point began = Clock::now();
    ImGui::NewFrame();
    handleKeys();
    if (fly.active()) {
        // Over the picture (no panel wants the mouse): dragging turns the
        // camera, the wheel sets its speed.
        const ImGuiIO& io = ImGui::GetIO();
        // Not on the press's own frame: its delta is the way to the press.
        if (!io.WantCaptureMouse && ImGui::IsMouseDown(ImGuiMouseButton_Left) && io.MouseDownDuration[0] > 0.0f
            && fly.look(io.MouseDelta.x, io.MouseDelta.y)) {
            transport->keysChanged(KeysTouch::Everything, KeysChange::Moving);
        }
        if (!io.WantCaptureMouse && io.MouseWheel != 0.0f) {
            fly.faster(io.MouseWheel > 0.0f ? 1 : -1);
        }
    }
    if (uiShown) {
        dragPanelBorders();
        drawStatusBar();
        drawTimeline();
    }
    drawErrors();
    drawRenderJob();
    drawRecoveryOffer();
    drawSeekingState();
    ImGui::Render();
    // The panels built (the keys handled, every panel laid out), then drawn
    // by GL. For the --status file's figures, GL is waited for on both sides
    // of the drawing, so that it holds the panels' pixels and not the show's
    // passes still queued (writing the status waits for GL anyway).
    const Clock::time_point built = Clock::now();
    if (status.enabled()) {
        glFinish();
    }
    const Clock::time_point drawing = Clock::now();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (status.enabled()) {
        glFinish();
    }
    uiMs = std::chrono::duration<double, std::milli>(built - began).count();
    uiMsMax = std::max(uiMsMax, uiMs);
    uiDrawMs = std::chrono::duration<double, std::milli>(Clock::now() - drawing).count();
    uiDrawMsMax = std::max(uiDrawMsMax, uiDrawMs);
}

void StudioApp::dragPanelBorders()
{
    const ImGuiIO& io = ImGui::GetIO();
    const float width = io.DisplaySize.x;
    const float height = io.DisplaySize.y;
    // The borders lie in the gaps between the panels, where no panel takes
    // the mouse; a press on a window (a popup over a gap) is the window's.
    const bool pressed = ImGui::IsMouseClicked(ImGuiMouseButton_Left)
        && !ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow | ImGuiHoveredFlags_AllowWhenBlockedByPopup);
    layout.dragBorders(width, height, io.MousePos.x, io.MousePos.y, pressed, ImGui::IsMouseDown(ImGuiMouseButton_Left));
    const PanelLayout::Border border = layout.borderAt(width, height, io.MousePos.x, io.MousePos.y);
    if (border != PanelLayout::Border::None) {
        ImGui::SetMouseCursor(border == PanelLayout::Border::Timeline ? ImGuiMouseCursor_ResizeNS : ImGuiMouseCursor_ResizeEW);
    }
    const Panels panels = layout.layOut(width, height, true);
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    for (const auto& [rect, which] : {std::pair {panels.timelineBorder, PanelLayout::Border::Timeline},
             std::pair {panels.inspectorBorder, PanelLayout::Border::Inspector},
             std::pair {panels.gridBorder, PanelLayout::Border::Grid}}) {
        const ImU32 colour = border == which ? IM_COL32(120, 140, 190, 255) : IM_COL32(45, 48, 58, 255);
        draw->AddRectFilled({rect.x, rect.y}, {rect.x + rect.width, rect.y + rect.height}, colour);
    }
}

void StudioApp::writeStatus(long frame, bool idle)
{
    if (!status.enabled()) {
        return;
    }
    StudioStatus now;
    now.frame = frame;
    now.idle = idle;
    now.row = session->music().row();
    now.seconds = session->music().seconds();
    now.paused = transport->paused();
    now.prerolling = transport->prerolling();
    now.lastSeekMs = transport->lastSeekMs();
    now.settled = transport->settled();
    now.sketch = transport->showsSketch();
    now.showEnd = showEnd;
    now.prerollFrames = transport->prerollFrames();
    now.renderWidth = renderWidth;
    now.renderHeight = renderHeight;
    now.ui = uiShown;
    now.unsaved = editor->changedTracks().size();
    now.recoveryOffer = recovery.state() == Recovery::State::Offered;
    now.shaderErrors = &reloads->shaderErrors();
    now.fileErrors = &reloads->fileErrors();
    now.sceneBuilds = sceneBuilds;
    now.inspectorOverflow = uiShown ? std::optional<float>(timeline->inspectorOverflow()) : std::nullopt;
    if (renderJob) {
        static const char* states[] = {"running", "done", "failed", "cancelled"};
        now.render = std::string(states[static_cast<int>(renderJob->state())]) + " "
            + std::to_string(renderJob->done()) + " " + std::to_string(renderJob->total());
    }
    if (uiShown) {
        now.cursorX = timeline->cursorScreenX();
        for (const auto& key : timeline->drawnSelectedKeys()) {
            now.selectedKeys.push_back({editor->trackName(key.ref.track), key.ref.row, key.x, key.y});
        }
        const auto& ruler = timeline->drawnRuler();
        now.ruler = StudioStatus::Lane {"", ruler.left, ruler.top, ruler.right, ruler.bottom};
        now.firstRow = timeline->timeAxis().firstRow;
        now.pixelsPerRow = timeline->timeAxis().pixelsPerRow;
        now.axisLeft = timeline->timeAxis().left;
        for (const auto& [track, rect] : timeline->drawnLanes()) {
            now.lanes.push_back({editor->trackName(track), rect.left, rect.top, rect.right, rect.bottom});
        }
        if (layout.showsGrid()) {
            const std::optional<std::size_t> track = grid->track();
            now.grid = StudioStatus::Grid {grid->row(), track ? editor->trackName(*track) : std::string("-"),
                gridFocused, grid->typedText(), grid->rowCount(), gridPanel->firstVisibleRow(),
                gridPanel->visibleRows(), gridPanel->visibleColumns(), static_cast<int>(grid->columns().size()), {}};
            const ImGuiIO& io = ImGui::GetIO();
            const PanelRect area = layout.layOut(io.DisplaySize.x, io.DisplaySize.y, true).grid;
            now.grid->panel[0] = area.x;
            now.grid->panel[1] = area.y;
            now.grid->panel[2] = area.width;
            now.grid->panel[3] = area.height;
        }
    }
    char line[256];
    std::snprintf(line, sizeof line, "speed %g %s", 1.0 / slowdown, slowHeard ? "pitched" : "muted");
    now.authoring.push_back(line);
    now.authoring.push_back(std::string("fly ") + (fly.active() ? "1" : "0"));
    if (uiShown) {
        // The panels' sizes, as the borders leave them.
        const ImGuiIO& io = ImGui::GetIO();
        const Panels panels = layout.layOut(io.DisplaySize.x, io.DisplaySize.y, true);
        std::snprintf(line, sizeof line, "layout %.1f %.1f %.1f", panels.timeline.height, panels.inspector.width,
            panels.grid.width);
        now.authoring.push_back(line);
    }
    if (const std::optional<FlyCamera::Pose> pose = fly.pose()) {
        std::snprintf(line, sizeof line, "fly_pose %.6f %.6f %.6f %.6f %.6f %.6f", pose->x, pose->y, pose->z,
            pose->xrot, pose->yrot, pose->zrot);
        now.authoring.push_back(line);
    }
    for (const char* name : Demo::LogoScene::cameraPoseTracks()) {
        if (const std::optional<std::size_t> track = editor->findTrack(name)) {
            std::snprintf(line, sizeof line, "camera_track %s %.6f %zu", name, editor->valueAt(*track, transport->row()),
                editor->keys(*track).size());
            now.authoring.push_back(line);
        }
    }
    for (const Marker& marker : markerPanel->markers().all()) {
        now.authoring.push_back("marker " + std::to_string(marker.row) + " "
            + (marker.kind == MarkerKind::Section ? "section " : "bookmark ") + marker.name);
    }
    now.uiMs = uiMs;
    now.uiMsMax = uiMsMax;
    now.uiDrawMs = uiDrawMs;
    now.uiDrawMsMax = uiDrawMsMax;
    status.write(now, scene().passes(), picture);
}

void StudioApp::keysEdited(const std::vector<std::size_t>& tracks)
{
    // A key dragged is a motion of the gesture still open; anything else (a
    // source reloaded, a value typed, an undo, keys written) is done at once.
    transport->keysChanged(keysTouch(*editor, tracks),
        editor->gestureOpen() ? KeysChange::Moving : KeysChange::Discrete);
    showEnd = showEndRow(*editor);
    transport->setEnd(showEnd);
    timeline->setShowEnd(showEnd);
}

int StudioApp::run()
{
    Tarnvel::Window& window = session->window();
    double previous = glfwGetTime();
    KeysWatch keys(*editor);
    showEnd = showEndRow(*editor);
    transport->setEnd(showEnd);
    timeline->setShowEnd(showEnd);
    int seenWidth = window.framebufferWidth();
    int seenHeight = window.framebufferHeight();
    long frames = 0;
    // Frames still to draw: after input ImGui settles hovering and focus
    // over a few; with nothing left, nothing is drawn.
    int framesToDraw = 3;
    bool wasInGesture = false;
    while (!window.shouldClose()) {
        // Nothing to do: sleep until input comes, or until the file watcher,
        // a render job's progress or a pending settle wants a look.
        // A file seen changing is looked at again as soon as its save rests;
        // flying with a key held, the camera moves every frame.
        const double wake = watcher->settling()
            ? std::chrono::duration<double>(watcher->untilSettled()).count()
            : idleWakeSeconds;
        const bool flying = fly.active() && FlyMode::keysHeld(window.handle());
        const double idle = framesToDraw > 0 || wantedSize || flying ? 0.0 : std::min(transport->idleFor(), wake);
        if (idle > 0.0) {
            glfwWaitEventsTimeout(idle);
        } else {
            window.pollEvents();
        }
        if (stopAsked) {
            break;
        }
        const double now = glfwGetTime();
        const double dt = now - previous;
        previous = now;

        // The keys changed (an edit of the last frame, a track source
        // reloaded now): the transport hears of it before it renders.
        auto checkKeys = [&] {
            const std::vector<std::size_t> edited = keys.changed();
            if (!edited.empty()) {
                keysEdited(edited);
            }
            return !edited.empty();
        };
        const std::optional<Clock::time_point> changedBefore = lastFileChange;
        const long notesBefore = notesMade;
        handleFileChanges();
        checkKeys();

        // A resized window is built at its new size once the resizing rests.
        if (window.framebufferWidth() != seenWidth || window.framebufferHeight() != seenHeight) {
            seenWidth = window.framebufferWidth();
            seenHeight = window.framebufferHeight();
            wantedSize = std::make_pair(seenWidth, seenHeight);
            sizeSettles = Clock::now() + resizeDelay;
        }
        if (wantedSize && Clock::now() >= sizeSettles && seenWidth > 0 && seenHeight > 0) {
            choosePictureSize(false);
        }

        flyFrame(dt);

        const std::optional<RowRange> loop = timeline->loopRange();
        transport->setLoop(looping && loop ? std::optional<LoopRows>(LoopRows {static_cast<double>(loop->from),
                                                                        static_cast<double>(loop->to)})
                                           : std::nullopt);
        // The grid's keys act before the frame is rendered: a value typed
        // there is in this frame's picture, not the next one's.
        if (takeGridKeys()) {
            checkKeys();
        }
        const Transport::Step step = transport->advance(dt);
        // Pass times come in a frame or two after the frame they time: shown
        // when they do, though nothing else changed.
        bool timesCame = false;
        if (timer && transport->paused()) {
            const std::vector<double> before = timer->milliseconds();
            timer->poll();
            timesCame = timer->milliseconds() != before;
        }

        const bool rendering = renderJob && renderJob->state() == RenderJob::State::Running;
        const bool inputNow = inputSeen;
        if (inputSeen || lastFileChange != changedBefore || notesMade != notesBefore) {
            framesToDraw = std::max(framesToDraw, 3);
        } else if (step.rendered || rendering || timesCame || (transport->idleFor() == 0.0 && !step.busy)) {
            framesToDraw = std::max(framesToDraw, 1);
        }
        inputSeen = false;
        // A pre-roll's slices follow each other without drawing the window
        // in between (it shows the settled picture, marked "seeking", drawn
        // when the seek began). Input in its first moments (a click's
        // release) waits for its end, which a usual pre-roll reaches sooner
        // than a drawn frame would; later input is drawn at once unless the
        // pre-roll is about to end, the frames ImGui settles over after it
        // once the pre-roll is done.
        const bool drawInput = inputNow && transport->prerollElapsed() >= prerollInputWaitSeconds
            && transport->prerollRemaining() > prerollEndingSeconds;
        if (framesToDraw == 0 || (transport->prerolling() && !drawInput && !step.rendered)) {
            writeStatus(frames, !transport->prerolling());
            continue;
        }
        --framesToDraw;
        frameRate.drawn(now);

        present();
        drawUi();

        if (checkKeys()) {
            framesToDraw = std::max(framesToDraw, 1);
        }
        // A drag of keys or of the flown camera let go: it settles now.
        const bool inGesture = editor->gestureOpen() || (fly.active() && ImGui::IsMouseDown(ImGuiMouseButton_Left));
        if (wasInGesture && !inGesture) {
            transport->gestureEnded();
        }
        wasInGesture = inGesture;

        glfwSwapBuffers(window.handle());
        ++frames;
        writeStatus(frames, false);
    }
    try {
        writeStudioView(viewFile, currentView());
    } catch (const StudioError& error) {
        note(std::string(error.what()) + " (the view is not kept for the next start)", true);
    }
    return 0;
}

void StudioApp::enterFly()
{
    if (fly.active()) {
        return;
    }
    // Flying frames a still: the music stops where it is.
    transport->pause();
    fly.enter(*editor, transport->row());
    transport->keysChanged(KeysTouch::Everything);
    note("flying the camera: W/A/S/D, Q/E, arrows or drag the picture; Ctrl+Enter writes keys, F leaves");
}

void StudioApp::leaveFly()
{
    if (!fly.active()) {
        return;
    }
    fly.leave();
    // The tracks' camera again.
    transport->keysChanged(KeysTouch::Everything);
}

void StudioApp::writeFlyKeys()
{
    const int32_t row = static_cast<int32_t>(std::floor(std::max(0.0, transport->row()) + 1e-6));
    note(fly.writeKeys(*editor, row));
}

void StudioApp::flyFrame(double dt)
{
    if (!fly.active()) {
        return;
    }
    if (!transport->paused()) {
        leaveFly();
        return;
    }
    if (recovery.state() != Recovery::State::Offered && !ImGui::GetIO().WantTextInput && fly.flyHeldKeys(session->window().handle(), dt)) {
        transport->keysChanged(KeysTouch::Everything, KeysChange::Moving);
    }
}

void StudioApp::setSpeed(int by, bool heard)
{
    slowdown = by;
    slowHeard = heard;
    session->music().setSlowdown(slowdown, slowHeard);
    transport->setSpeed(1.0 / slowdown);
}

void StudioApp::drawAuthoring()
{
    const double row = transport->row();
    // Flying, the camera's section comes first, where it is seen.
    const bool flying = fly.active();
    FlyMode::Asked asked;
    if (flying) {
        asked = fly.draw(*editor, row);
    }
    std::optional<double> goTo;
    markerPanel->draw(row, goTo);
    if (goTo) {
        transport->seekRow(*goTo);
    }
    if (!flying) {
        asked = fly.draw(*editor, row);
    }
    if (asked.enter) {
        enterFly();
    }
    if (asked.write) {
        writeFlyKeys();
    }
    if (asked.leave) {
        leaveFly();
    }
    if (ImGui::CollapsingHeader("Speed", ImGuiTreeNodeFlags_DefaultOpen)) {
        int chosen = slowdown;
        ImGui::RadioButton("1/4", &chosen, 4);
        ImGui::SameLine();
        ImGui::RadioButton("1/2", &chosen, 2);
        ImGui::SameLine();
        ImGui::RadioButton("full  ([ ])", &chosen, 1);
        bool muted = !slowHeard;
        ImGui::SameLine();
        ImGui::Checkbox("muted (\\)", &muted);
        if (chosen != slowdown || muted == slowHeard) {
            setSpeed(chosen, !muted);
        }
    }
}

void StudioApp::applyView(const StudioView& view, bool remembered)
{
    if (view.loop) {
        timeline->setLoopRange(RowRange {view.loop->first, view.loop->second});
    }
    looping = view.looping;
    timeline->setSnapToBeats(view.snapToBeats);
    if (remembered) {
        TimelinePanel::View shown;
        shown.firstRow = view.firstRow.value_or(0.0);
        shown.pixelsPerRow = view.pixelsPerRow.value_or(2.0);
        shown.laneScroll = view.laneScroll;
        shown.foldedGroups = view.foldedGroups;
        timeline->setView(shown);
    }
    if (!options.previewGiven) {
        preview = view.preview;
    }
    layout.choose(view.timelineHeight, view.inspectorWidth, view.gridWidth);
    setSpeed(view.speed == 0.25 ? 4 : view.speed == 0.5 ? 2 : 1, view.pitched);
}

StudioView StudioApp::currentView()
{
    StudioView view;
    view.cursorRow = std::max(0.0, transport->row());
    if (const std::optional<RowRange> loop = timeline->loopRange()) {
        view.loop = std::make_pair(loop->from, loop->to);
    }
    view.looping = looping;
    const TimelinePanel::View shown = timeline->view();
    view.firstRow = shown.firstRow;
    view.pixelsPerRow = shown.pixelsPerRow;
    view.laneScroll = shown.laneScroll;
    view.foldedGroups = shown.foldedGroups;
    view.snapToBeats = timeline->snapToBeats();
    view.preview = preview;
    view.timelineHeight = layout.chosenTimeline();
    view.inspectorWidth = layout.chosenInspector();
    view.gridWidth = layout.chosenGrid();
    view.speed = 1.0 / slowdown;
    view.pitched = slowHeard;
    return view;
}

} // namespace Studio
