// Studio::MarkerPanel: the show's markers in the studio: the project's
// markers file read at start-up and written after every change, the keys
// that add, rename, remove and jump to them, and the Markers section of the
// Key panel listing them (click one to go there). The ruler draws them (see
// TimelinePanel::setMarkers). The file saved by another editor is read again.
// The studio holds one for its run.
//
// Keys: M adds a bookmark at the cursor row, Shift+M a section; Ctrl+M
// renames the marker at or before the cursor, Ctrl+Shift+M removes it;
// ',' and '.' go to the previous and the next marker.
#pragma once

#include "Markers.hpp"

#include <functional>
#include <optional>
#include <string>

namespace Studio {

class MarkerPanel {
public:
    // Messages (notes for the author; error true for failures) go to `say`.
    using Say = std::function<void(const std::string& text, bool error)>;

    // Reads the file now; what is wrong with it is said.
    MarkerPanel(const std::string& file, const std::string& shownAs, Say say);

    const Markers& markers() const { return list; }
    // The file changed on disk (an editor saved it): read again, unless it
    // holds what the studio last wrote.
    void fileChanged();
    const std::string& path() const { return filePath; }

    // A key press (GLFW key and modifiers) at the cursor row: true when it
    // was one of the panel's. A jump sets goTo.
    bool handleKey(int key, int mods, double row, std::optional<double>& goTo);
    // The Markers section and the rename dialog, into the current ImGui
    // window. A click on a marker sets goTo.
    void draw(double row, std::optional<double>& goTo);

private:
    void add(double row, MarkerKind kind);
    void startRename(double row);
    void remove(double row);
    void store();

    std::string filePath;
    MarkersFile file;
    Markers list;
    Say say;
    // The row of the marker being renamed, and the name typed so far.
    std::optional<int32_t> renaming;
    bool renameOpened = false;
    char renameText[128] = {};
};

} // namespace Studio
