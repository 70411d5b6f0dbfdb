#include "engine/platform/CameraService.h"

#include <cmath>
#include <limits>

namespace wp {

CameraSize NearestCameraSize(const std::vector<CameraSize>& offered, const CameraRequest& request)
{
    CameraSize best;
    double bestArea = std::numeric_limits<double>::infinity();
    double bestAspect = bestArea;
    double wantedArea = std::max(1.0, double(request.width) * request.height);
    double wantedAspect = request.height > 0 ? double(request.width) / request.height : 1.0;
    for (const CameraSize& size : offered) {
        if (size.width <= 0 || size.height <= 0)
            continue;
        double area = std::abs(std::log(double(size.width) * size.height / wantedArea));
        // Sensors offer landscape sizes; a portrait request matches them turned.
        double aspect = double(size.width) / size.height;
        double aspectDistance = std::min(std::abs(std::log(aspect / wantedAspect)), std::abs(std::log(aspect * wantedAspect)));
        constexpr double same = 1e-9;
        if (area < bestArea - same || (area < bestArea + same && aspectDistance < bestAspect - same)) {
            best = size;
            bestArea = area;
            bestAspect = aspectDistance;
        }
    }
    return best;
}

} // namespace wp
