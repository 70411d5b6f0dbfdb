// Frame-loop and tween costs of the core runtime.
#include "engine/core/Runtime.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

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

// What a test polling `events` after each step asks for: the last few of a long session's events
// (100,000 emitted, most of them no longer in memory).
void BM_EventsSinceRecent(benchmark::State& state)
{
    const size_t heapBefore = ::mallinfo2().uordblks;
    wp::EventLog events;
    for (int i = 0; i < 100'000; ++i)
        events.Emit("sound", { { "action", "play" }, { "id", "tap" + std::to_string(i % 40) }, { "channel", i % 4 }, { "loop", false } });
    for (auto _ : state) {
        auto recent = events.Since(events.Next() - 20);
        benchmark::DoNotOptimize(recent);
    }
    state.SetItemsProcessed(state.iterations() * 20);
    // What the 100,000 events hold on the heap, against what the log counts for them.
    state.counters["heap_kB"] = static_cast<double>(::mallinfo2().uordblks - heapBefore) / 1024;
    state.counters["kept_kB"] = static_cast<double>(events.KeptBytes()) / 1024;
}
BENCHMARK(BM_EventsSinceRecent)->Unit(benchmark::kMicrosecond);

} // namespace
