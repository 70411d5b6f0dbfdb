#include "engine/core/Random.h"

namespace wp {

int Random::Range(int min, int max)
{
    if (max <= min)
        return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(_engine);
}

float Random::Range(float min, float max)
{
    if (max <= min)
        return min;
    // Closed interval: draw on a grid that includes both ends.
    std::uniform_int_distribution<uint32_t> d(0, 1u << 24);
    return min + (max - min) * (static_cast<float>(d(_engine)) / static_cast<float>(1u << 24));
}

} // namespace wp
