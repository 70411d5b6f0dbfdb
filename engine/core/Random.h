#pragma once
#include <cstdint>
#include <random>

namespace wp {

// The one random source of the app; `--seed` fixes it.
class Random {
public:
    explicit Random(uint64_t seed = 0x5eed) : _engine(seed) { }
    void Seed(uint64_t seed) { _engine.seed(seed); }
    // Integer in [min, max); returns min when max <= min.
    int Range(int min, int max);
    // Float in [min, max], both ends included.
    float Range(float min, float max);
    // Float in [0, 1].
    float Value() { return Range(0.f, 1.f); }

private:
    std::mt19937_64 _engine;
};

} // namespace wp
