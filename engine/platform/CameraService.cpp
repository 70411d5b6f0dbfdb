/*
 * Picks a camera size by comparing each usable offer with the best so far on three distances in
 * turn: pixel count, aspect with a quarter turn allowed, and aspect as it stands.
 */
#include "engine/platform/CameraService.h"

#include <cmath>
#include <limits>

namespace wp {

CameraSize NearestCameraSize(const std::vector<CameraSize>& offered, const CameraRequest& request)
{
    CameraSize best;
    double bestArea = std::numeric_limits<double>::infinity();
    double bestAspect = bestArea;
    double bestDirect = bestArea;
    double wantedArea = std::max(1.0, double(request.width) * request.height);
    double wantedAspect = request.height > 0 ? double(request.width) / request.height : 1.0;
    for (const CameraSize& size : offered) {
        if (size.width <= 0 || size.height <= 0)
            continue;
        // The logarithm makes the distance symmetric: twice and half the wanted pixels both give
        // ln 2, about 0.69.
        double area = std::abs(std::log(double(size.width) * size.height / wantedArea));
        // Sensors offer landscape sizes; a portrait request matches them turned.
        double aspect = double(size.width) / size.height;
        double direct = std::abs(std::log(aspect / wantedAspect));
        // The product compares the turned size: 1920x1080 offered for 1080x1920 gives 1.78 *
        // 0.5625 = 1, so distance 0, while direct is about 1.15.
        double aspectDistance = std::min(direct, std::abs(std::log(aspect * wantedAspect)));
        // Without this tolerance, rounding noise in the logarithms could settle a tie before the
        // next criterion is asked.
        constexpr double same = 1e-9;
        auto better = [same](double a, double b) { return a < b - same; };
        auto equal = [same](double a, double b) { return std::abs(a - b) <= same; };
        if (better(area, bestArea) || (equal(area, bestArea) && better(aspectDistance, bestAspect))
            || (equal(area, bestArea) && equal(aspectDistance, bestAspect) && better(direct, bestDirect))) {
            best = size;
            bestArea = area;
            bestAspect = aspectDistance;
            bestDirect = direct;
        }
    }
    return best;
}

} // namespace wp
