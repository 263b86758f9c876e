/*
 * Builds the timeline's track list once from the scene's track groups, with the show's end track
 * added last in a group of its own. sceneTrackNames flattens that list in group order.
 * trackUseText and trackUseDetail both go through describeUses, which joins every entry of the
 * scene's use table that names the track.
 */
#include "TrackGroups.hpp"

#include "LogoScene.hpp"
#include "ShowConstants.hpp"

namespace Studio {

const std::vector<TrackGroup>& sceneTrackGroups()
{
    // Initialized on the first call only; every later call returns this same vector.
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

namespace {

std::string describeUses(const std::string& track, bool detailed)
{
    // The end track is answered here and is never looked up in the scene's table.
    if (track == Demo::Show::endTrack) {
        return detailed ? "the show's end: it ends where this first reads below 0" : "the show's end";
    }
    std::string text;
    for (const Demo::LogoScene::TrackUse& use : Demo::LogoScene::trackUses()) {
        if (track != use.track) {
            continue;
        }
        text += text.empty() ? "" : ", ";
        const bool camera = std::string(use.pass) == "camera";
        // Camera uses read "camera: target", others "pass.target".
        text += std::string(use.pass) + (camera ? ": " : ".") + use.target;
        // The "how" note is added only in detail and only when it is non-empty.
        if (detailed && *use.how) {
            text += std::string(" (") + use.how + ")";
        }
    }
    return text;
}

} // namespace

std::string trackUseText(const std::string& track)
{
    return describeUses(track, false);
}

std::string trackUseDetail(const std::string& track)
{
    return describeUses(track, true);
}

} // namespace Studio
