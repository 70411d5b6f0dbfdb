/*
 * Times how long the mixer takes to fill one 10 ms block from many looping sources that share
 * three generated tones.
 */
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/AudioSource.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace wp;

namespace {

std::shared_ptr<const AudioClip> ToneClip(double seconds, double hz)
{
    const auto frames = static_cast<size_t>(seconds * kAudioSampleRate);
    std::vector<float> s(frames * 2);
    // Samples are interleaved, two per frame: frame 3 fills s[6] and s[7] with the same value, so
    // both channels carry the tone.
    for (size_t i = 0; i < frames; ++i)
        s[i * 2] = s[i * 2 + 1] = static_cast<float>(0.1 * std::sin(2 * M_PI * hz * static_cast<double>(i) / kAudioSampleRate));
    return std::make_shared<AudioClip>("tone", std::move(s));
}

// The sound board's worst case: many overlapping sounds, some looping, spread over both groups, with
// offsets so that clip ends fall inside blocks.
void BM_Mix50Sources10ms(benchmark::State& state)
{
    Log::SetConsoleEnabled(false);
    Runtime runtime;
    auto mixer = std::make_shared<AudioMixer>();
    runtime.GetServices().Provide<AudioMixer>(mixer);
    const int sources = static_cast<int>(state.range(0));
    std::vector<std::shared_ptr<const AudioClip>> clips = { ToneClip(0.3, 440), ToneClip(1.7, 660), ToneClip(4.0, 220) };
    auto* object = runtime.CreateObject("Speakers");
    for (int i = 0; i < sources; ++i) {
        auto* s = object->AddComponent<AudioSource>();
        // Three clips against two groups: sources 0 to 5 already cover all six pairings, then the
        // pattern repeats.
        s->SetClip(clips[i % clips.size()]);
        s->SetLoop(true);
        s->SetVolume(0.5f + 0.01f * static_cast<float>(i));
        s->SetOutputGroup(i % 2 ? &mixer->Sounds() : &mixer->Music());
        s->Play();
        // Positions are 13 ms apart (0, 0.013, 0.026 s), so neighbouring sources sit at different
        // points of a 10 ms block.
        s->SetTime(0.013 * i);
    }
    constexpr int kFrames = AudioMixer::SampleRate / 100;
    std::vector<float> out(kFrames * AudioMixer::Channels);
    for (auto _ : state) {
        mixer->Mix(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // An item is one frame of one source, so rates stay comparable when the source count changes.
    state.SetItemsProcessed(state.iterations() * sources * kFrames);
}
BENCHMARK(BM_Mix50Sources10ms)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace
