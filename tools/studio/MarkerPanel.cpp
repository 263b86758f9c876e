/*
 * Holds the show's markers, read from a file, writes the file after every add, rename or removal,
 * and tells the author each outcome through `say` (true marks an error). Keys and buttons both go
 * through add, startRename and remove. A rename only records its row and text, and draw opens the
 * modal on its next call and applies it there. Jumps are left to the caller: handleKey and draw
 * set goTo.
 */
#include "MarkerPanel.hpp"

#include "StudioError.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Studio {

namespace {

// Negative rows become 0; the small lift makes 11.9999995 floor to 12 rather than 11.
int32_t wholeRow(double row)
{
    // A position read from the music lands a hair off its row.
    return static_cast<int32_t>(std::floor(std::max(0.0, row) + 1e-6));
}

} // namespace

MarkerPanel::MarkerPanel(const std::string& path, const std::string& shownAs, Say sayTo)
    : filePath(path)
    , file(path, shownAs)
    , say(std::move(sayTo))
{
    // Each line the file could not use is reported as an error and left out of the list.
    list = file.read();
    for (const std::string& error : file.errors()) {
        say(error + " (the line is skipped)", true);
    }
}

void MarkerPanel::fileChanged()
{
    const Markers read = file.read();
    // Re-reading after the panel's own write gives the same list, so that echo passes silently.
    if (read.all() == list.all() && file.errors().empty()) {
        return;
    }
    list = read;
    for (const std::string& error : file.errors()) {
        say(error + " (the line is skipped)", true);
    }
    say("read the markers again: " + std::to_string(list.all().size()) + " marker(s)", false);
}

void MarkerPanel::store()
{
    try {
        // A non-empty return is a message to pass on; a StudioError is reported while the list in
        // memory keeps the change.
        const std::string kept = file.write(list);
        if (!kept.empty()) {
            say(kept, false);
        }
    } catch (const StudioError& error) {
        say(error.what(), true);
    }
}

void MarkerPanel::add(double row, MarkerKind kind)
{
    const int32_t at = wholeRow(row);
    const Marker* there = list.at(at);
    // A marker already at the row lends its name; otherwise the list makes a fresh one for the
    // kind.
    const std::string name = there ? there->name : list.freshName(kind);
    list.add({at, kind, name});
    store();
    say(std::string(kind == MarkerKind::Section ? "section" : "bookmark") + " \"" + name + "\" at row "
            + std::to_string(at) + " (Ctrl+M renames it)",
        false);
}

void MarkerPanel::startRename(double row)
{
    const Marker* marker = list.current(row);
    if (!marker) {
        say("no marker at or before the cursor to rename", false);
        return;
    }
    // Only the row is kept; renameOpened false lets draw open the popup once, and snprintf cuts
    // the name to the buffer.
    renaming = marker->row;
    renameOpened = false;
    std::snprintf(renameText, sizeof renameText, "%s", marker->name.c_str());
}

void MarkerPanel::remove(double row)
{
    const Marker* marker = list.current(row);
    if (!marker) {
        say("no marker at or before the cursor to remove", false);
        return;
    }
    // Built before the removal, since `marker` points into the list.
    const std::string what = "removed \"" + marker->name + "\" at row " + std::to_string(marker->row);
    list.remove(marker->row);
    store();
    say(what, false);
}

// Returns true when the key was used. Comma and period are used even with no marker to jump to
// (goTo is left as it was); with Ctrl they are left for others.
bool MarkerPanel::handleKey(int key, int mods, double row, std::optional<double>& goTo)
{
    const bool ctrl = (mods & GLFW_MOD_CONTROL) != 0;
    const bool shift = (mods & GLFW_MOD_SHIFT) != 0;
    switch (key) {
    case GLFW_KEY_M:
        if (ctrl && shift) {
            remove(row);
        } else if (ctrl) {
            startRename(row);
        } else {
            add(row, shift ? MarkerKind::Section : MarkerKind::Bookmark);
        }
        return true;
    case GLFW_KEY_COMMA:
    case GLFW_KEY_PERIOD: {
        if (ctrl) {
            return false;
        }
        const Marker* marker = key == GLFW_KEY_COMMA ? list.previous(row) : list.next(row);
        if (marker) {
            goTo = marker->row;
        }
        return true;
    }
    default:
        return false;
    }
}

void MarkerPanel::draw(double row, std::optional<double>& goTo)
{
    if (renaming) {
        if (!renameOpened) {
            ImGui::OpenPopup("Rename marker");
            renameOpened = true;
        }
        // The popup no longer open means it was closed elsewhere, so the rename is dropped.
        if (ImGui::BeginPopupModal("Rename marker", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
            ImGui::Text("The marker at row %d:", *renaming);
            if (ImGui::IsWindowAppearing()) {
                ImGui::SetKeyboardFocusHere();
            }
            const bool entered = ImGui::InputText("##name", renameText, sizeof renameText,
                ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
            ImGui::TextDisabled("Enter renames, Escape leaves it as it was");
            // Escape or Cancel close without renaming; a refused name also closes, keeping the old
            // one.
            bool close = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)) || ImGui::Button("Cancel");
            ImGui::SameLine();
            if (entered || ImGui::Button("Rename")) {
                if (list.rename(*renaming, renameText)) {
                    store();
                    // The name is read back from the list, as it was stored.
                    say("renamed the marker at row " + std::to_string(*renaming) + " to \"" + list.at(*renaming)->name
                            + "\"",
                        false);
                } else {
                    say("a marker needs a name of one line: the marker keeps its name", true);
                }
                close = true;
            }
            if (close) {
                renaming.reset();
                ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        } else {
            renaming.reset();
        }
    }

    if (!ImGui::CollapsingHeader("Markers", ImGuiTreeNodeFlags_DefaultOpen)) {
        return;
    }
    ImGui::TextDisabled("M bookmark, Shift+M section, Ctrl+M rename, Ctrl+Shift+M remove, ',' '.' jump");
    if (ImGui::Button("+ Bookmark")) {
        add(row, MarkerKind::Bookmark);
    }
    ImGui::SameLine();
    if (ImGui::Button("+ Section")) {
        add(row, MarkerKind::Section);
    }
    ImGui::SameLine();
    // Rename and Remove need a marker at or before the cursor.
    ImGui::BeginDisabled(list.current(row) == nullptr);
    if (ImGui::Button("Rename")) {
        startRename(row);
    }
    ImGui::SameLine();
    if (ImGui::Button("Remove")) {
        remove(row);
    }
    ImGui::EndDisabled();
    const Marker* current = list.current(row);
    ImGui::BeginChild("##markers", {0.0f, 96.0f}, true);
    for (const Marker& marker : list.all()) {
        char label[192];
        // The "##" row suffix keeps each entry's ImGui id unique when names repeat.
        std::snprintf(label, sizeof label, "%6d  %s  %s##%d", marker.row,
            marker.kind == MarkerKind::Section ? "section " : "bookmark", marker.name.c_str(), marker.row);
        // The current marker is highlighted by comparing its address with the list's entries.
        if (ImGui::Selectable(label, current == &marker)) {
            goTo = marker.row;
        }
    }
    ImGui::EndChild();
}

} // namespace Studio
