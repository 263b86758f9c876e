// The show's tracks as the timeline lists them: the scene's tracks in the
// groups the scene gives them, then the show's end track "e" in a group of
// its own; and where each goes, from the scene's table of uses. Made once from the scene's table, fixed for the program's life: a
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

// Where the track goes, from the scene's table, short enough for a lane's
// name area: "postproc.silenzer", "camera: eye x"; several uses joined by
// ", "; empty for a track the scene does not read.
std::string trackUseText(const std::string& track);
// The same with how each use changes the value on its way, for a tooltip.
std::string trackUseDetail(const std::string& track);

} // namespace Studio
