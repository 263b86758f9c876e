#include "PrerollPlan.hpp"

#include <algorithm>

namespace Studio {

PrerollPlan prerollPlan(double target, double seconds, double fps, double nearGapAsked)
{
    const double farGap = 1.0 / fps;
    const double nearGap = std::min(nearGapAsked, farGap);
    const double reach = std::min(seconds, target);

    // Going back from the position; a hair of slack keeps 24 gaps of 1/24 s
    // within one second.
    std::vector<double> back;
    double gap = nearGap;
    for (double before = gap; before <= reach + 1e-9; before += gap) {
        back.push_back(before);
        if (before >= prerollNearSpan - 1e-9) {
            gap = farGap;
        }
    }

    PrerollPlan plan;
    plan.shownDt = back.empty() ? nearGap : back.front();
    for (auto before = back.rbegin(); before != back.rend(); ++before) {
        const double at = target - *before;
        plan.frames.push_back({at, plan.frames.empty() ? nearGap : at - plan.frames.back().at});
    }
    return plan;
}

} // namespace Studio
