// The show's tracks as the timeline lists them: the scene's tracks in the
// groups the scene gives them, then the show's end track "e" in a group of
// its own. Made once from the scene's table, fixed for the program's life: a
// track the scene gains is listed (and loaded, and editable) with no change
// here.
#pragma once

#include <string>
#include <vector>

namespace Studio {

struct TrackGroup {
    std::string name;
    std::vector<std::string> tracks;
};

const std::vector<TrackGroup>& sceneTrackGroups();

// Every track name of the groups, in their order: what the studio loads.
std::vector<std::string> sceneTrackNames();

} // namespace Studio
