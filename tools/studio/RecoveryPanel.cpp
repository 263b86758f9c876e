/*
 * Shows the recovery of an earlier session's unsaved edits. While the offer is put off it draws a
 * small reminder window; otherwise it draws a modal popup that lists each recovered track with its
 * status and, for tracks changed since, a choice and a side-by-side comparison. Each frame draw()
 * reads the Recovery's state and offer and turns button clicks, or the Enter and Escape flags,
 * into calls to apply, later or discard. It collects the texts those calls return as notes. The
 * only state kept between frames is whether the discard question is showing.
 */
#include "RecoveryPanel.hpp"

#include "StudioError.hpp"

#include <imgui.h>

namespace Studio {

namespace {

constexpr const char* popupName = "Unsaved edits";

// One bordered box of fixed height holding a track text under a dimmed label. The id keeps the
// three boxes of a comparison apart, and the horizontal scrollbar lets long key lines scroll
// instead of being cut off.
void drawText(const char* id, const char* label, const Tarnvel::TrackText& text, float width)
{
    ImGui::BeginChild(id, {width, 160.0f}, true, ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::TextDisabled("%s", label);
    ImGui::TextUnformatted(Tarnvel::formatTrackText(text).c_str());
    ImGui::EndChild();
}

void drawTrack(RecoveryOfferTrack& track)
{
    using Status = RecoveryOfferTrack::Status;
    // Scopes every widget id below by the track name. The radio buttons, the compare node and the
    // boxes carry the same labels for every track, so this keeps them distinct; the PopID at the
    // end balances it for every status.
    ImGui::PushID(track.name.c_str());
    switch (track.status) {
    case Status::Applies:
        ImGui::BulletText("%s", track.name.c_str());
        break;
    case Status::Unknown:
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.7f, 0.4f, 1.0f));
        ImGui::BulletText("%s: the show has no such track; its edits are kept aside in a file", track.name.c_str());
        ImGui::PopStyleColor();
        break;
    case Status::ChangedSince: {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.7f, 0.4f, 1.0f));
        ImGui::BulletText("%s changed since these edits began:", track.name.c_str());
        ImGui::PopStyleColor();
        // RadioButton edits an int, so the choice goes through an int copy and is written back
        // after the three buttons. With no click it comes back unchanged.
        int choice = static_cast<int>(track.choice);
        ImGui::Indent();
        ImGui::RadioButton("merge (the rows the edits touched, the other keys as now)", &choice,
            static_cast<int>(RecoveryChoice::Merge));
        ImGui::RadioButton("the recovered edits whole", &choice, static_cast<int>(RecoveryChoice::Recovered));
        ImGui::RadioButton("the track as it is now", &choice, static_cast<int>(RecoveryChoice::Current));
        track.choice = static_cast<RecoveryChoice>(choice);
        // Collapsed until opened. When open, the recovered, current and merged texts sit side by
        // side at 260 pixels each, about 780 pixels of width in all.
        if (ImGui::TreeNode("compare")) {
            const float width = 260.0f;
            drawText("recovered", "recovered", track.edited, width);
            ImGui::SameLine();
            drawText("now", "now", track.current, width);
            ImGui::SameLine();
            drawText("merged", "merged", track.merged, width);
            ImGui::TreePop();
        }
        ImGui::Unindent();
        break;
    }
    }
    ImGui::PopID();
}

} // namespace

std::vector<std::pair<std::string, bool>> RecoveryPanel::draw(Recovery& recovery, Tarnvel::TrackEditor& editor,
    bool enter, bool escape)
{
    std::vector<std::pair<std::string, bool>> notes;
    const ImGuiIO& io = ImGui::GetIO();
    // The offer was put off: a reminder is pinned to the left edge at half the screen height. Show
    // them hands the offer back through reopen.
    if (recovery.state() == Recovery::State::Later) {
        ImGui::SetNextWindowPos({10.0f, io.DisplaySize.y * 0.5f}, ImGuiCond_Always, {0.0f, 0.5f});
        ImGui::SetNextWindowBgAlpha(0.85f);
        ImGui::Begin("Recovered edits", nullptr,
            ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove
                | ImGuiWindowFlags_NoCollapse);
        ImGui::TextUnformatted("Unsaved edits of an earlier session wait.");
        if (ImGui::Button("Show them")) {
            recovery.reopen(editor);
        }
        ImGui::End();
    }
    RecoveryOffer* offer = recovery.offer();
    if (!offer) {
        // No offer, so the discard question must not carry over into whatever offer comes next.
        confirmingDiscard = false;
        return notes;
    }
    // Asked for every frame while an offer exists; ImGui ignores the request while the popup is
    // already open.
    ImGui::OpenPopup(popupName);
    ImGui::SetNextWindowPos({io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.4f}, ImGuiCond_Always, {0.5f, 0.5f});
    // False when the popup is not shown this frame. Nothing is drawn and no action is taken, and
    // EndPopup must not be called.
    if (!ImGui::BeginPopupModal(popupName, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        return notes;
    }
    ImGui::Text("An earlier session ended with unsaved edits of %zu track(s):", offer->tracks.size());
    ImGui::TextDisabled("%s", offer->file.c_str());
    for (RecoveryOfferTrack& track : offer->tracks) {
        drawTrack(track);
    }
    ImGui::Separator();
    // apply, later and discard may throw a StudioError. Its message becomes a note flagged as an
    // error, and the state check below then decides whether the popup stays open.
    try {
        // Second step of discarding. Enter does nothing here, and Escape or Back return to the
        // first step instead of putting the offer off.
        if (confirmingDiscard) {
            ImGui::TextWrapped("Discard them? The file is moved to %s.discarded, from where it can be brought back.",
                recovery.file().c_str());
            if (ImGui::Button("Discard")) {
                notes.emplace_back(recovery.discard(editor), false);
                confirmingDiscard = false;
            }
            ImGui::SameLine();
            if (ImGui::Button("Back") || escape) {
                confirmingDiscard = false;
            }
        } else {
            ImGui::TextUnformatted("Enter applies them, Escape decides later.");
            // Enter and Escape act like clicks on the first two buttons. In a frame where both are
            // pressed, apply and then later both run, unless apply throws.
            if (ImGui::Button("Apply them") || enter) {
                notes.emplace_back(recovery.apply(editor), false);
            }
            ImGui::SameLine();
            if (ImGui::Button("Later") || escape) {
                notes.emplace_back(recovery.later(), false);
            }
            ImGui::SameLine();
            if (ImGui::Button("Discard them...")) {
                confirmingDiscard = true;
            }
        }
    } catch (const StudioError& error) {
        notes.emplace_back(error.what(), true);
    }
    // Once any action has moved the Recovery out of Offered, whatever the new state, the popup
    // closes this frame.
    if (recovery.state() != Recovery::State::Offered) {
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
    return notes;
}

} // namespace Studio
