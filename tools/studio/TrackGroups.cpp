#include "TrackGroups.hpp"

namespace Studio {

const std::vector<TrackGroup>& sceneTrackGroups()
{
    static const std::vector<TrackGroup> groups = {
        {"camera", {"camx", "camy", "camz", "fov", "xrot", "yrot", "zrot", "noisex", "noisey", "noisez"}},
        {"texts and pictures", {"logoConst", "logoSpecialFade", "titleConst", "credConst", "textOffx", "textOffy"}},
        {"particles", {"bgParticleScale", "showUkko", "feye"}},
        {"passes", {"sigma", "addconst", "fftCoef", "fftScale", "fftMin", "brightness", "distR", "distSeed", "distN",
                       "vhsConst", "wmax", "GA", "rotc", "scalc", "VARIT"}},
        {"end", {"e"}},
    };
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
