#include "TrackGroups.hpp"

#include "LogoScene.hpp"
#include "ShowConstants.hpp"

namespace Studio {

const std::vector<TrackGroup>& sceneTrackGroups()
{
    static const std::vector<TrackGroup> groups = [] {
        std::vector<TrackGroup> made;
        for (const Demo::LogoScene::TrackGroup& group : Demo::LogoScene::trackGroups()) {
            made.push_back({group.name, {group.tracks.begin(), group.tracks.end()}});
        }
        made.push_back({"end", {Demo::Show::endTrack}});
        return made;
    }();
    return groups;
}

std::vector<std::string> sceneTrackNames()
{
    std::vector<std::string> names;
    for (const TrackGroup& group : sceneTrackGroups()) {
        names.insert(names.end(), group.tracks.begin(), group.tracks.end());
    }
    return names;
}

} // namespace Studio
