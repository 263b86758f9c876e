// Studio::StatusFile: the --status file, a few lines of "name value" that
// the studio writes after every frame for the scripts that drive it (tests,
// benchmarks): where it is, what it shows, its errors, where its lanes and
// keys are drawn. Made once per run; a write replaces the whole file by a
// rename, so a reader never sees half of one. No path: it writes nothing.
#pragma once

#include "LogoScene.hpp"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Tarnvel {
class Fbo;
}

namespace Studio {

// What the studio knows that the file reports, gathered once a frame.
struct StudioStatus {
    long frame = 0;
    // Written by a turn of the studio's loop that drew nothing (paused and
    // untouched): every input before it has been drawn.
    bool idle = false;
    double row = 0.0;
    double seconds = 0.0;
    bool paused = false;
    bool prerolling = false;
    // The picture shown is the position's final one.
    bool settled = false;
    bool sketch = false;
    std::optional<double> showEnd;
    double lastSeekMs = 0.0;
    std::size_t prerollFrames = 0;
    int renderWidth = 0;
    int renderHeight = 0;
    bool ui = true;
    std::size_t unsaved = 0;
    bool recoveryOffer = false;
    const std::map<std::string, std::string>* shaderErrors = nullptr; // by program
    // Pictures, point clouds, track sources that do not load, by the
    // author's file name.
    const std::map<std::string, std::string>* fileErrors = nullptr;
    long sceneBuilds = 0;
    // How far the Key panel's fields reach past its edge (UI shown only).
    std::optional<float> inspectorOverflow;
    // "running 12 300" and the like, when a render job is there.
    std::optional<std::string> render;
    // Only while the UI is shown.
    std::optional<float> cursorX;
    struct SelectedKey {
        std::string track;
        int row = 0;
        float x = 0.0f;
        float y = 0.0f;
    };
    std::vector<SelectedKey> selectedKeys;
    struct Lane {
        std::string track;
        float left = 0.0f;
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
    };
    std::vector<Lane> lanes;
    std::optional<Lane> ruler; // track unused
    // The timeline's rows along x: x = left + (row - firstRow) * pixelsPerRow.
    double firstRow = 0.0;
    double pixelsPerRow = 0.0;
    float axisLeft = 0.0f;
    // The speed, fly mode and its pose, the camera tracks at the cursor and
    // the markers, a line each ("speed 0.5 pitched", "marker 768 section
    // drop 1", ...).
    std::vector<std::string> authoring;
    // The row grid while shown: its cursor, whether it has the keyboard,
    // what is being typed into it.
    struct Grid {
        int row = 0;
        std::string track;
        bool focused = false;
        std::string typed;
        // Its view: the rows (all, the first shown, how many shown) and the
        // columns (shown at once, all).
        int rows = 0;
        int firstRow = 0;
        int visibleRows = 0;
        int visibleColumns = 0;
        int columns = 0;
        // Where its panel is, in window pixels: x, y, width, height.
        float panel[4] = {};
    };
    std::optional<Grid> grid;
    // The UI's own time of the last drawn frame and the longest so far (ms):
    // building its panels, and GL drawing them.
    double uiMs = 0.0;
    double uiMsMax = 0.0;
    double uiDrawMs = 0.0;
    double uiDrawMsMax = 0.0;
};

class StatusFile {
public:
    explicit StatusFile(std::string path);

    bool enabled() const { return !path.empty(); }
    // The status, what each pass's program holds now (the values it drew the
    // last frame with) and the centre pixel of the shown picture.
    void write(const StudioStatus& status, const std::vector<Demo::LogoScene::Pass>& passes,
        const Tarnvel::Fbo* picture) const;

private:
    std::string path;
};

} // namespace Studio
