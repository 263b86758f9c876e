// Demo::LoadFaults: how the scene meets a picture or point cloud that does not
// load. The show fails, as it always has; the studio asks for stand-ins (a
// checker picture, a small marker cloud) and a list of what failed, so that a
// bad file an author is still writing never stops it. Chosen per scene build.
#pragma once

#include <string>

namespace Demo {

enum class LoadFaults { Throw, StandIn };

// One file that did not load, by its path below the data root ("img/foo.png").
struct LoadFault {
    std::string file;
    std::string reason;
};

} // namespace Demo
