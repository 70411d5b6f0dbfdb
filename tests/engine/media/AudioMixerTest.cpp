/*
 * Plays clips of known level through AudioSource components and compares the mixer's output with
 * sums worked out by hand. The fixture registers one mixer with the runtime before sources are
 * made, then starts sources and reads the first mixed frame. Other tests move playback on with
 * Advance and watch when a clip ends. Sources keep playing until stopped, so within a test they
 * add up.
 */
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/AudioSource.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace wp;

namespace {

// Samples are interleaved, left then right. The level never changes, so the expected output does
// not depend on the playing position.
std::shared_ptr<const AudioClip> ConstantClip(double seconds, float left, float right)
{
    const auto frames = static_cast<size_t>(std::llround(seconds * kAudioSampleRate));
    std::vector<float> s(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        s[i * 2] = left;
        s[i * 2 + 1] = right;
    }
    return std::make_shared<AudioClip>("constant", std::move(s));
}

class AudioMixerTest : public ::testing::Test {
protected:
    AudioMixerTest()
    {
        Log::SetConsoleEnabled(false);
        runtime.GetServices().Provide<AudioMixer>(mixer);
    }

    // Loops the clip so that it cannot run out during a test; a test about the clip's end has to
    // switch that off. Without a group the source goes straight to the master.
    AudioSource* Playing(std::shared_ptr<const AudioClip> clip, AudioMixerGroup* group = nullptr)
    {
        auto* s = runtime.CreateObject("Speaker")->AddComponent<AudioSource>();
        s->SetClip(std::move(clip));
        s->SetOutputGroup(group);
        s->SetLoop(true);
        s->Play();
        return s;
    }

    std::pair<float, float> FirstFrame()
    {
        // Mix counts in frames, so the buffer needs two floats for each.
        std::vector<float> out(480 * 2);
        mixer->Mix(out.data(), 480);
        return { out[0], out[1] };
    }

    Runtime runtime;
    std::shared_ptr<AudioMixer> mixer = std::make_shared<AudioMixer>();
};

} // namespace

TEST_F(AudioMixerTest, GroupVolumesScaleTheirSourcesOnly)
{
    enum Route { Music, Sounds, Master };
    struct Case {
        const char* name;
        Route route;
        float sourceVolume, music, sounds, master;
        float expectedGain;
    };
    // The expected gain is the product along the route. For the case where all multiply, 0.5 * 0.5
    // * 0.5 = 0.125, so the left level of 0.8 comes out as 0.1.
    const Case cases[] = {
        { "music group", Music, 1, 0.5f, 1, 1, 0.5f },
        { "sounds group", Sounds, 1, 1, 0.25f, 1, 0.25f },
        { "other group's volume does not apply", Sounds, 1, 0, 1, 1, 1 },
        { "source, group and master multiply", Music, 0.5f, 0.5f, 1, 0.5f, 0.125f },
        { "no group goes straight to master", Master, 1, 0, 0, 0.5f, 0.5f },
        { "silent master", Sounds, 1, 1, 1, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The mixer lives through all cases, so the three volumes are set anew each time.
        mixer->Music().SetVolume(c.music);
        mixer->Sounds().SetVolume(c.sounds);
        mixer->Master().SetVolume(c.master);
        AudioMixerGroup* group = c.route == Music ? &mixer->Music() : c.route == Sounds ? &mixer->Sounds() : nullptr;
        auto* s = Playing(ConstantClip(1.0, 0.8f, -0.4f), group);
        s->SetVolume(c.sourceVolume);
        auto [l, r] = FirstFrame();
        EXPECT_FLOAT_EQ(l, 0.8f * c.expectedGain);
        EXPECT_FLOAT_EQ(r, -0.4f * c.expectedGain);
        // Otherwise this source would be added to the next case's frame.
        s->Stop();
    }
}

TEST_F(AudioMixerTest, SourcesAddUpAndClampAtFullScale)
{
    Playing(ConstantClip(1.0, 0.3f, -0.5f));
    Playing(ConstantClip(1.0, 0.4f, -0.2f), &mixer->Sounds());
    auto [l, r] = FirstFrame();
    EXPECT_FLOAT_EQ(l, 0.7f);
    EXPECT_FLOAT_EQ(r, -0.7f);

    // The first two sources still play: 0.7 + 0.9 = 1.6 and -0.7 - 0.9 = -1.6, both beyond full
    // scale.
    Playing(ConstantClip(1.0, 0.9f, -0.9f), &mixer->Music());
    std::tie(l, r) = FirstFrame();
    EXPECT_FLOAT_EQ(l, 1.f);
    EXPECT_FLOAT_EQ(r, -1.f);
}

TEST_F(AudioMixerTest, MonoClipsPlayTheirOneChannelOnBothSidesForTheirWholeLength)
{
    // Half a second of single samples. Read as stereo pairs, it would last only a quarter.
    auto mono = std::make_shared<AudioClip>("mono", std::vector<float>(kAudioSampleRate / 2, 0.25f), 1);
    EXPECT_EQ(mono->Frames(), kAudioSampleRate / 2);
    EXPECT_DOUBLE_EQ(mono->Length(), 0.5);
    auto* s = Playing(mono, &mixer->Sounds());
    s->SetLoop(false);
    s->SetVolume(0.5f);
    Playing(ConstantClip(1.0, 0.5f, -0.5f));
    auto [l, r] = FirstFrame();
    // The mono clip adds 0.25 * 0.5 = 0.125 to both sides: 0.5 + 0.125 on the left, -0.5 + 0.125
    // on the right.
    EXPECT_FLOAT_EQ(l, 0.625f);
    EXPECT_FLOAT_EQ(r, -0.375f);
    mixer->Advance(0.45);
    EXPECT_TRUE(s->IsPlaying());
    mixer->Advance(0.1);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioMixerTest, SixteenBitClipsMixAtTheirLevelMonoOnBothSides)
{
    // Full scale is 32768, so 8192 is 0.25. In the stereo clip 16384 is 0.5 and -32768 is -1, both
    // halved by the source's volume.
    Playing(std::make_shared<AudioClip>("pcm mono", std::vector<int16_t>(4800, 8192), 1));
    std::vector<int16_t> stereo(4800 * 2);
    for (size_t i = 0; i < stereo.size(); i += 2) {
        stereo[i] = 16384;
        stereo[i + 1] = -32768;
    }
    Playing(std::make_shared<AudioClip>("pcm stereo", std::move(stereo), 2), &mixer->Music())->SetVolume(0.5f);
    auto [l, r] = FirstFrame();
    EXPECT_FLOAT_EQ(l, 0.25f + 0.25f);
    EXPECT_FLOAT_EQ(r, 0.25f - 0.5f);
}

TEST_F(AudioMixerTest, AdvanceFollowsTheVirtualClockExactly)
{
    // Frame lengths that are not whole numbers of samples must still add up: a one-second clip
    // ends in the frame that completes the second, never one early or late.
    for (int fps : { 60, 30, 144, 7, 1 }) {
        // At 48 kHz a frame at 144 fps is 333.33 samples long. Dropping the fraction each time
        // would leave the clip 48 samples short of its end after 144 frames.
        SCOPED_TRACE(fps);
        // Made by hand because Playing would loop the clip, and it would never end.
        auto* s = runtime.CreateObject("Speaker")->AddComponent<AudioSource>();
        s->SetClip(ConstantClip(1.0, 0.1f, 0.1f));
        s->Play();
        const double dt = 1.0 / fps;
        for (int i = 1; i < fps; ++i) {
            mixer->Advance(dt);
            ASSERT_TRUE(s->IsPlaying()) << "frame " << i;
            EXPECT_NEAR(s->Time(), i * dt, 0.5 / kAudioSampleRate);
        }
        mixer->Advance(dt);
        EXPECT_FALSE(s->IsPlaying());
    }
}

TEST_F(AudioMixerTest, SilenceWhenNothingPlays)
{
    auto* s = Playing(ConstantClip(1.0, 0.5f, 0.5f));
    s->Stop();
    // Filled with 7 so that a mixer leaving the buffer untouched fails: silence has to be written.
    std::vector<float> out(64 * 2, 7.f);
    mixer->Mix(out.data(), 64);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.f; }));
}
