// Studio::RecoveryPanel: the studio's dialog for recovered edits, drawn with
// Dear ImGui over a Recovery: the tracks it holds, for each one that changed
// since the edits the recovered, current and merged texts side by side with a
// choice, and Apply, Later and Discard (asked once more). Put off, it shrinks
// to a reminder with a button to see it again. Keeps view state only; made
// once by the studio, it lives with the Recovery it draws.
#pragma once

#include "Recovery.hpp"

#include <string>
#include <utility>
#include <vector>

namespace Studio {

class RecoveryPanel {
public:
    // Between ImGui::NewFrame() and ImGui::Render(). enter and escape are this
    // frame's presses of those keys (Enter applies, Escape puts the offer off
    // or backs out of the discard question). Returns what to tell the
    // author, each with an error flag.
    std::vector<std::pair<std::string, bool>> draw(Recovery& recovery, Tarnvel::TrackEditor& editor, bool enter,
        bool escape);

private:
    bool confirmingDiscard = false;
};

} // namespace Studio
