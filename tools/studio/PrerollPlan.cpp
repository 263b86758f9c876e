#include "PrerollPlan.hpp"

#include <algorithm>
#include <cmath>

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

double prerollReach(const std::function<double(double seconds)>& hold, double target, double atMost)
{
    if (atMost <= prerollShortReach) {
        return atMost;
    }
    // The product of the holds over the short reach, one factor every 1/30 s
    // (in finer steps, as a log sum: a hold changes between keys).
    constexpr double step = 1.0 / 240.0;
    constexpr double holdStep = 1.0 / 30.0;
    double logHeld = 0.0;
    for (double before = step / 2.0; before < prerollShortReach; before += step) {
        const double w = std::clamp(hold(target - before), 0.0, 0.985);
        if (w <= 0.0) {
            return prerollShortReach;
        }
        logHeld += std::log(w) * step / holdStep;
    }
    return std::exp(logHeld) < prerollHeldAtMost ? prerollShortReach : atMost;
}

} // namespace Studio
