// The show's tracks as the timeline lists them: the scene's 34 tracks and the
// end track "e", in groups by what they drive. Fixed for the program's life.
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
