// Studio::StudioApp: the studio's window and everything in it for one run.
// It stands on the show session (window, context, tracks, the tune on the
// live clock) and the show's own demo and scene, rendered into a picture of
// the preview size that is shown, 16:9, in a resizable window under the
// Dear ImGui panels: transport and status, the timeline and key inspector,
// shader errors, the render job. Files the author changes on disk reload at
// the same music position; edits reach the scene the next frame; Ctrl+S
// saves the track sources. Made by main() once the project is found; run()
// returns when the window is closed.
//
// Who owns what: the Transport the position (play, pause, seek and its
// pre-roll, scrub, settle, loop); the ReloadService every saved file's way
// into the scene or the tracks, and the errors of files that did not load;
// the PanelLayout where the panels go; the StatusFile the --status file; the
// TimelinePanel the timeline's view; the editor the keys. This class holds
// the window, the scene's lifetime and the picture, and dispatches keys; the
// ProjectLock keeps a second studio off its runtime folder; Recovery owns the
// recovery file and RecoveryPanel its dialog; the ReloadService every file
// reload; the MarkerPanel the show's markers, FlyMode the free camera; its
// render job is in functions of its own below.
#pragma once

#include "FileWatcher.hpp"
#include "FlyMode.hpp"
#include "FrameRate.hpp"
#include "MarkerPanel.hpp"
#include "PanelLayout.hpp"
#include "PassTimer.hpp"
#include "PrerollPlan.hpp"
#include "ProjectLock.hpp"
#include "ProjectPaths.hpp"
#include "Recovery.hpp"
#include "RecoveryPanel.hpp"
#include "ReloadService.hpp"
#include "RenderFolder.hpp"
#include "RenderJob.hpp"
#include "RuntimeCopy.hpp"
#include "StatusFile.hpp"
#include "StudioOptions.hpp"
#include "StudioView.hpp"
#include "GridPanel.hpp"
#include "RowGrid.hpp"
#include "TimelinePanel.hpp"
#include "Transport.hpp"

#include "ShowSession.hpp"
#include "core/Window.hpp"
#include "sync/TrackEditor.hpp"
#include "sync/TrackFiles.hpp"

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct GLFWwindow;

namespace Tarnvel {
class Fbo;
class ShaderProgram;
}
namespace Demo {
class LogoScene;
}

namespace Studio {

class StudioApp : private TransportPicture {
public:
    // Throws what the session throws (no window, no GL), and TrackError for
    // a track source it cannot read.
    StudioApp(const StudioOptions& options, const ProjectPaths& paths);
    ~StudioApp() override;

    StudioApp(const StudioApp&) = delete;
    StudioApp& operator=(const StudioApp&) = delete;

    int run();

private:
    using Clock = std::chrono::steady_clock;

    struct KeyPress {
        int key = 0;
        int mods = 0;
        bool repeat = false;
    };
    struct Note {
        std::string text;
        bool error = false;
        Clock::time_point at;
    };

    // Scene and picture.
    void buildScene();
    Demo::LogoScene& scene();
    void choosePictureSize(bool force);
    void present();

    // What the transport renders through.
    void placeClock(double seconds) override;
    void renderUnseen(double dt, FreshPicture fresh) override;
    void renderShown(double dt, FreshPicture fresh) override;
    void renderSketch(double dt) override;
    void renderFrame(double dt, FreshPicture fresh, bool windowPass);
    void dropKeptPictures();

    // Files.
    void handleFileChanges();
    void save();
    void startRender();

    // UI.
    void handleKeys();
    void drawUi();
    void dragPanelBorders();
    void drawStatusBar();
    void drawTimeline();
    void drawGrid(const Panels& panels);
    // A key press for the row grid, while it has the keyboard: true if it took it.
    bool gridKey(int key, int mods);
    // The queued presses the grid takes, handled now (before the frame
    // renders); true if it took any.
    bool takeGridKeys();
    void drawErrors();
    void drawRenderJob();
    void drawRecoveryOffer();
    void drawSeekingState();
    static void touched(GLFWwindow* window);
    void note(const std::string& text, bool error = false);
    // idle: this turn of the loop drew nothing.
    void writeStatus(long frame, bool idle);
    // The keys of these tracks changed (an edit, undo, a reload).
    void keysEdited(const std::vector<std::size_t>& tracks);

    // Flying the camera, the markers, the playing speed and the view kept
    // across runs.
    void enterFly();
    void leaveFly();
    void writeFlyKeys();
    void flyFrame(double dt);
    void setSpeed(int slowdown, bool heard);
    void drawAuthoring();
    void applyView(const StudioView& view, bool remembered);
    StudioView currentView();

    StudioOptions options;
    ProjectPaths paths;
    // Taken before the runtime copy or the recovery file is touched.
    ProjectLock lock;
    RuntimeCopy runtime;
    std::unique_ptr<Demo::ShowSession> session;
    Tarnvel::TrackFiles files;
    std::optional<Tarnvel::TrackEditor> editor;
    std::unique_ptr<TimelinePanel> timeline;
    std::unique_ptr<RowGrid> grid;
    std::unique_ptr<GridPanel> gridPanel;
    std::unique_ptr<FileWatcher> watcher;
    std::unique_ptr<ReloadService> reloads;
    std::unique_ptr<PassTimer> timer;
    std::unique_ptr<TransportMusic> music;
    std::unique_ptr<Transport> transport;
    StatusFile status;
    // The folder outlives the job that runs in it.
    std::unique_ptr<RenderFolder> renderFolder;
    std::unique_ptr<RenderJob> renderJob;

    // The settled picture, and the cold frames of a scrub apart from it.
    Tarnvel::Fbo* picture = nullptr;
    Tarnvel::Fbo* sketch = nullptr;
    // The pictures the last pre-roll's frames brought into the state, by
    // frame: its replay after an edit of the blend's tracks reads them.
    std::vector<Tarnvel::Fbo*> keptPictures;
    // Where the picture was last shown, in GL's window pixels.
    Tarnvel::PixelRect pictureArea {};
    // The first row the show does not show, from the end track's keys.
    std::optional<double> showEnd;
    int renderWidth = 0;
    int renderHeight = 0;
    PreviewSize preview;
    std::optional<std::pair<int, int>> wantedSize;
    Clock::time_point sizeSettles;

    bool uiShown = true;
    PanelLayout layout;
    // How many times the scene was built in this run: a saved picture or
    // point cloud does not build it again.
    long sceneBuilds = 0;
    // The timeline's loop is played round (L turns it off and on).
    bool looping = true;
    FrameRate frameRate;

    Recovery recovery;
    RecoveryPanel recoveryPanel;
    // Enter and Escape pressed while the recovery offer is open.
    bool recoveryEnter = false;
    bool recoveryEscape = false;
    std::deque<Note> notes;
    long notesMade = 0;
    // When the last file change or reload was handled: the picture and the
    // errors shown are drawn again.
    std::optional<Clock::time_point> lastFileChange;
    // Presses queued by the window's key callback: a tap shorter than a
    // frame (a slow frame of a software renderer) still counts.
    std::vector<KeyPress> keyPresses;
    // Any input since the last frame: the window is drawn again for a few
    // frames (ImGui settles hovering and focus over two or three).
    bool inputSeen = true;
    // This frame's presses that are the timeline's edits, for its draw.
    std::vector<TimelineCommand> timelineCommands;

    FlyMode fly;
    std::unique_ptr<MarkerPanel> markerPanel;
    // The tune's pace: 1, 2 or 4 times slower; heard (pitched down) or not.
    int slowdown = 1;
    bool slowHeard = true;
    std::filesystem::path viewFile;
    // The row grid has the keyboard (G, or a click in it; Escape or a click
    // elsewhere gives it back).
    bool gridFocused = false;
    // The UI's own time of the last drawn frame and the longest since the
    // start, in ms: building its panels, and GL drawing them.
    double uiMs = 0.0;
    double uiMsMax = 0.0;
    double uiDrawMs = 0.0;
    double uiDrawMsMax = 0.0;
};

} // namespace Studio
