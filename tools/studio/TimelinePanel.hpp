// Studio::TimelinePanel: the studio's timeline and key inspector, drawn with
// Dear ImGui. One lane per track in collapsible groups, keys as points on the
// curve the show evaluates, a beat and bar grid, the tune's waveform, the
// current row; the author edits keys with the mouse and keys. Every edit goes
// through the TrackEditor (one undo step per action, a drag being one); the
// panel holds only view state. Made once by the studio, lives with its editor.
//
// Each frame, between ImGui::NewFrame() and ImGui::Render():
//     ImGui::Begin("Timeline"); TimelineActions a = panel.draw(frame); ImGui::End();
//     ImGui::Begin("Key");      panel.drawInspector(frame);             ImGui::End();
// then act on a.seekRow and read loopRange().
//
// Mouse: click/drag on the ruler or waveform scrubs (seekRow); Shift+drag there
// selects the loop range (Shift+click clears it). In a lane: click a key to
// select it (Ctrl/Shift+click adds or removes), drag empty space to box-select,
// drag keys sideways to move them (snapped to rows, or beats with "Snap to
// beats"), up or down to change their values (Ctrl: finer), double-click to add
// a key on the curve. Click a lane's name to refit its value range, a group's
// header to fold it. Ctrl+wheel zooms, wheel on the ruler, waveform or
// scrollbar (or Shift+wheel over the lanes) pans; wheel over the lanes scrolls
// them.
// Keys (never while a text field has focus): Delete/Backspace deletes the
// selected keys; 0-3 set their type (hold, linear, smoothstep, quadratic);
// Ctrl+C copies the selected keys (or, with none, the loop range of every
// track); Ctrl+V pastes at the current row; Ctrl+Z undoes; Ctrl+Shift+Z or
// Ctrl+Y redoes. The panel does not read them from ImGui's key state (a press
// and release between two slow frames is never seen down there): the window's
// key events are turned into commands by timelineCommandForKey and handed
// over in TimelineFrame::commands, so no press is lost.
#pragma once

#include "Markers.hpp"
#include "TimelineLayout.hpp"

#include "sync/TrackEditor.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct ImDrawList;

namespace Studio {

// Rows from `from` up to, not including, `to`: the loop plays from `from`
// until the music reaches `to`; copying and shifting act on the keys there.
struct RowRange {
    int32_t from = 0;
    int32_t to = 0;

    bool operator==(const RowRange&) const = default;
};

// An edit asked for from the keyboard.
enum class TimelineCommand {
    Undo,
    Redo,
    DeleteSelected,
    Copy,
    Paste,
    TypeHold,
    TypeLinear,
    TypeSmoothstep,
    TypeQuadratic
};

// The colour keys of this type are drawn in (ImGui's packed RGBA), here and
// in the row grid.
unsigned int keyTypeColour(Tarnvel::SyncKeyType type, int alpha = 255);

// The command of a key press (GLFW key and modifier bits), if it is one of
// the panel's keys.
std::optional<TimelineCommand> timelineCommandForKey(int key, int mods);

// What the studio tells the panel each frame.
struct TimelineFrame {
    double currentRow = 0.0;
    // False while the studio wants the keyboard for itself (a dialog open):
    // the commands are then dropped, as they are while a text field of
    // ImGui's has the keyboard.
    bool shortcuts = true;
    // The presses since the last frame, in order.
    std::vector<TimelineCommand> commands;
};

// What the author asked of the studio in this frame.
struct TimelineActions {
    // Clicked or dragged on the ruler or waveform: play from this row
    // (0 ... the tune's length).
    std::optional<double> seekRow;
    // The mouse is held on the ruler or waveform (e.g. to keep the music
    // paused while scrubbing).
    bool scrubbing = false;
    // loopRange() changed (set, moved or cleared).
    bool loopChanged = false;
};

class TimelinePanel {
public:
    explicit TimelinePanel(Tarnvel::TrackEditor& editor);

    // The tune's peaks spread over tuneRows rows, for the waveform strip;
    // also sets how far the timeline scrolls.
    void setWaveform(std::vector<float> peaks, double tuneRows);

    // Draws the timeline into the rest of the current window.
    TimelineActions draw(const TimelineFrame& frame);
    // Draws the selected keys' track, row, value and type, the loop range and
    // the range tools (copy, paste, shift) into the current window.
    // Returns the loop's changes made there; never a seek.
    TimelineActions drawInspector(const TimelineFrame& frame);

    // The tracks of the lanes, in their order, without those of folded
    // groups: the row grid's columns.
    struct ShownTrack {
        std::size_t track = 0;
        int group = 0;
    };
    std::vector<ShownTrack> shownTracks() const;
    static std::string groupName(int group);

    std::optional<RowRange> loopRange() const { return loop; }
    void setLoopRange(std::optional<RowRange> range) { loop = range; }
    // The show's end (the first row it does not show), marked on the ruler
    // and the lanes; nothing when the show runs to the tune's end.
    void setShowEnd(std::optional<double> row) { showEnd = row; }
    bool snapToBeats() const { return snap == Tarnvel::RowSnap::Beat; }
    void setSnapToBeats(bool beats) { snap = beats ? Tarnvel::RowSnap::Beat : Tarnvel::RowSnap::Row; }
    // Zooms and pans so rows from ... to fill the lanes' width.
    void showRows(double from, double to);
    // The show's markers, drawn on the ruler (the studio owns them).
    void setMarkers(const Markers* shown) { markers = shown; }

    // What the author left of the view, to give back at the next start.
    struct View {
        double firstRow = 0.0;
        double pixelsPerRow = 2.0;
        float laneScroll = 0.0f;
        std::set<std::string> foldedGroups; // by the group's name
    };
    View view() const;
    void setView(const View& view);

    // Where the last frame drew each visible lane and the current row's
    // cursor, in screen pixels: for scripts that drive the studio.
    struct LaneRect {
        float left = 0.0f;
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
    };
    const std::map<std::size_t, LaneRect>& drawnLanes() const { return lanesDrawn; }
    // Where the ruler was drawn, and the rows along it (for the scripts that
    // click on it).
    const LaneRect& drawnRuler() const { return rulerDrawn; }
    const TimeAxis& timeAxis() const { return axis; }
    float cursorScreenX() const { return cursorX; }
    struct DrawnKey {
        Tarnvel::KeyRef ref;
        float x = 0.0f;
        float y = 0.0f;
    };
    const std::vector<DrawnKey>& drawnSelectedKeys() const { return selectedDrawn; }
    // How far the Key panel's fields reached past its right edge the last
    // time it was drawn (0 when they fit).
    float inspectorOverflow() const { return inspectorSpill; }

private:
    enum class Mode { Idle, PressedKey, MoveKeys, ValueDrag, BoxSelect, Scrub, LoopSelect, ScrollThumb };

    struct Lane {
        std::size_t track = 0;
        float top = 0.0f; // screen y
    };
    struct Row {
        int group = -1;      // a group header
        std::size_t track = 0; // or a lane
        bool header = false;
        float y = 0.0f; // from the top of the lanes' content
        float height = 0.0f;
    };
    struct DraggedValue {
        Tarnvel::KeyRef ref;
        float value = 0.0f;
        double perPixel = 0.0;
    };

    std::vector<Row> layoutRows() const;
    const ValueRange& laneRange(std::size_t track);
    void refitStaleRanges();

    void drawToolbar();
    void drawRuler(float x, float y, float width, float height, double currentRow, TimelineActions& actions);
    void drawLanes(float width, float height, double currentRow);
    void drawLane(ImDrawList* draw, std::size_t track, float x, float top, float width, bool odd);
    void drawWaveform(float x, float y, float width, float height, double currentRow, TimelineActions& actions);
    void drawScrollbar(float x, float y, float width, float height);
    void drawMarkers(ImDrawList* draw, float y, float height, float right) const;
    void drawCursorAndLoop(ImDrawList* draw, float top, float bottom, double currentRow) const;

    void pressInLanes(const std::vector<Row>& rows, float contentTop);
    void dragInLanes(const std::vector<Row>& rows, float contentTop);
    void releaseInLanes();
    void scrubOrLoop(float mouseX, bool pressed, TimelineActions& actions);
    void scrubStrip(const char* id, float y, float height, TimelineActions& actions);
    void handleWheel(bool overLanes);
    void handleShortcuts(const TimelineFrame& frame);
    void copy();
    void pasteAt(double row);
    void noteExtent();
    double contentRows() const;
    void clampPan();

    Tarnvel::TrackEditor& editor;
    std::vector<float> peaks;
    double tuneRows = 0.0;

    TimeAxis axis{0.0, 2.0, 0.0f};
    float timeWidth = 800.0f;
    // Small enough that the timeline's default share shows a dozen lanes at
    // 720 pixels; the toolbar's slider makes them taller.
    float laneHeight = 22.0f;
    Tarnvel::RowSnap snap = Tarnvel::RowSnap::Row;
    bool follow = true;
    double lastCurrentRow = -1.0;
    std::set<int> folded;
    std::vector<std::optional<ValueRange>> ranges;
    std::optional<RowRange> loop;
    std::optional<double> showEnd;
    const Markers* markers = nullptr;
    float laneScroll = 0.0f;
    std::optional<float> laneScrollWanted;
    Tarnvel::TrackClipboard clipboard;

    // The mouse action under way.
    Mode mode = Mode::Idle;
    Vec2 pressAt;
    double pressRow = 0.0;
    Tarnvel::KeyRef grabbed;
    int32_t grabbedFirstRow = 0;
    bool deselectOnRelease = false;
    std::set<Tarnvel::KeyRef> boxBase;
    std::vector<DraggedValue> draggedValues;
    int32_t loopAnchor = 0;
    float thumbGrab = 0.0f;

    // Inspector fields being typed into.
    int shiftBy = 8;

    std::map<std::size_t, LaneRect> lanesDrawn;
    LaneRect rulerDrawn;
    float cursorX = 0.0f;
    std::vector<DrawnKey> selectedDrawn;
    float inspectorRight = 0.0f;
    float inspectorSpill = 0.0f;
};

} // namespace Studio
