// Frame-loop and tween costs of the core runtime.
#include "engine/core/Runtime.h"

#include <benchmark/benchmark.h>

namespace {

class Ticker : public wp::Component {
public:
    int updates { 0 };

protected:
    void Update() override { ++updates; }
};

// One frame with 10,000 updating components; the per-component figure is the frame time divided
// by 10,000 (reported as a rate: items per second).
void BM_FrameWith10kComponents(benchmark::State& state)
{
    wp::Runtime rt;
    for (int i = 0; i < 100; ++i) {
        auto* parent = rt.CreateObject("group");
        for (int j = 0; j < 100; ++j)
            rt.CreateObject("ticker", parent)->AddComponent<Ticker>();
    }
    rt.Step(1.0 / 60);
    for (auto _ : state)
        rt.Step(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_FrameWith10kComponents)->Unit(benchmark::kMicrosecond);

void BM_Advance10kTweens(benchmark::State& state)
{
    wp::TweenManager tweens;
    std::vector<float> values(10'000);
    for (size_t i = 0; i < values.size(); ++i) {
        float* v = &values[i];
        tweens.To([v] { return *v; }, [v](float x) { *v = x; }, 1, 1e9f).SetEase(wp::Ease::OutQuad);
    }
    tweens.Tick(1.f / 60, 1.f / 60);
    for (auto _ : state)
        tweens.Tick(1.f / 60, 1.f / 60);
    state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_Advance10kTweens)->Unit(benchmark::kMicrosecond);

} // namespace
