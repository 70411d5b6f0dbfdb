/*
 * Tests the playback states of AudioSource: play, pause, stop, delay, seek, loop, mute, end of
 * clip and the events reported for them. Most tests use a ramp clip whose sample values reveal the
 * clip frame they came from, so the position can be checked both through Time and in the mixed
 * sound. Time moves in two ways, and both count: RunFrames steps the runtime and then advances the
 * mixer, while MixBlock renders 480 frames, or 10 ms. The last tests cover a source without a
 * mixer, one that loses its mixer, and mixing on a second thread.
 */
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/AudioSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace wp;

namespace {

// One such frame is 800 sample frames at 48 kHz, a whole number, so many tests can compare times
// exactly.
constexpr double kFrame = 1.0 / 60;
constexpr int kBlock = 480; // 10 ms

// Left channel = (frame + 1) / frames, so a mixed sample says which clip frame produced it; right
// channel is its negative.
std::shared_ptr<const AudioClip> RampClip(double seconds)
{
    const auto frames = static_cast<int64_t>(std::llround(seconds * kAudioSampleRate));
    std::vector<float> s(static_cast<size_t>(frames) * 2);
    for (int64_t i = 0; i < frames; ++i) {
        // Starts at 1 / frames instead of 0, so that the first clip frame can be told apart from
        // silence.
        s[i * 2] = static_cast<float>(i + 1) / static_cast<float>(frames);
        s[i * 2 + 1] = -s[i * 2];
    }
    return std::make_shared<AudioClip>("ramp", std::move(s));
}

// The clip frame a mixed left sample came from (the clip played at gain 1), -1 for silence.
int64_t RampFrame(float left, double seconds)
{
    if (left == 0.f)
        return -1;
    // Undoes the ramp: in a one-second clip 1/48000 gives 1 and so frame 0, and 1.0 gives frame
    // 47999. It only holds for a single source, since a second one would add to the value.
    return std::llround(left * seconds * kAudioSampleRate) - 1;
}

int64_t Frames(double seconds) { return std::llround(seconds * kAudioSampleRate); }

class AudioSourceTest : public ::testing::Test {
protected:
    AudioSourceTest()
    {
        Log::SetConsoleEnabled(false);
        runtime.GetServices().Provide<AudioMixer>(mixer);
    }

    AudioSource* NewSource(std::shared_ptr<const AudioClip> clip, Object* object = nullptr)
    {
        // Passing an object puts several sources on it, or lets the test switch it off later.
        auto* s = (object ? object : runtime.CreateObject("Speaker"))->AddComponent<AudioSource>();
        s->SetClip(std::move(clip));
        return s;
    }

    // Frames as the headless backend runs them: one runtime frame, then the mixer by its real delta.
    void RunFrames(int n, double dt = kFrame)
    {
        for (int i = 0; i < n; ++i) {
            // The order matters: a clip that ends in Advance has missed this frame's Update, so
            // its end is reported in the next Step.
            runtime.Step(dt);
            mixer->Advance(dt);
        }
    }

    std::vector<float> MixBlock(int frames = kBlock)
    {
        // The filler is far outside the sample range, so a part that Mix left unwritten cannot
        // pass as silence.
        std::vector<float> out(static_cast<size_t>(frames) * 2, 123.f);
        mixer->Mix(out.data(), frames);
        return out;
    }

    static bool Silent(const std::vector<float>& block)
    {
        return std::all_of(block.begin(), block.end(), [](float v) { return v == 0.f; });
    }

    Runtime runtime;
    std::shared_ptr<AudioMixer> mixer = std::make_shared<AudioMixer>();
};

} // namespace

TEST_F(AudioSourceTest, NonLoopingClipStopsExactlyAtItsEnd)
{
    auto* s = NewSource(RampClip(1.0));
    s->Play();
    // 59 * 800 = 47200 of 48000 frames; the next frame finishes the clip exactly.
    RunFrames(59);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_DOUBLE_EQ(s->Time(), 59.0 / 60);

    RunFrames(1);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_DOUBLE_EQ(s->Time(), s->ClipLength()) << "an ended clip stays at its end";
    EXPECT_TRUE(Silent(MixBlock()));

    s->Play();
    EXPECT_EQ(RampFrame(MixBlock()[0], 1.0), 0) << "playing an ended clip starts over";
}

TEST_F(AudioSourceTest, LoopingClipWrapsAndKeepsPlaying)
{
    auto* s = NewSource(RampClip(1.0));
    s->SetLoop(true);
    s->Play();
    RunFrames(60);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_DOUBLE_EQ(s->Time(), 0.0);

    RunFrames(15);
    // 15 * 800 = 12000 frames after the wrap, or 0.25 s.
    EXPECT_DOUBLE_EQ(s->Time(), 0.25);

    // A block across the end carries on from the first frame without a gap.
    s->SetTime(1.0 - 100.0 / kAudioSampleRate);
    auto block = MixBlock();
    // Playback stands 100 frames before the end, so block frames 0 to 99 are the clip's last
    // hundred and block frame 100 is clip frame 0.
    EXPECT_EQ(RampFrame(block[99 * 2], 1.0), Frames(1.0) - 1);
    EXPECT_EQ(RampFrame(block[100 * 2], 1.0), 0);
    EXPECT_TRUE(s->IsPlaying());
}

TEST_F(AudioSourceTest, SeekingMovesThePosition)
{
    struct Case {
        const char* name;
        bool playingFirst;
        double seekTo;
        double expectedTime;
    };
    const Case cases[] = {
        { "while playing", true, 0.5, 0.5 },
        { "while stopped, next Play starts there", false, 0.25, 0.25 },
        { "before the start", true, -3.0, 0.0 },
        { "beyond the end", false, 7.0, 2.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* s = NewSource(RampClip(2.0));
        if (c.playingFirst) {
            s->Play();
            RunFrames(6);
        }
        s->SetTime(c.seekTo);
        EXPECT_DOUBLE_EQ(s->Time(), c.expectedTime);
        if (!c.playingFirst)
            s->Play();
        // Play on a stopped source that stands at its end starts over, so seeking to 7 s, held at
        // 2 s, gives frame 0. In the other cases sound starts at the position itself.
        const int64_t expectedFrame = c.expectedTime >= 2.0 ? 0 : Frames(c.expectedTime);
        EXPECT_EQ(RampFrame(MixBlock()[0], 2.0), expectedFrame);
        s->Stop();
    }
}

TEST_F(AudioSourceTest, SeekToTheEndWhilePlayingEndsTheClip)
{
    auto* s = NewSource(RampClip(1.0));
    s->Play();
    s->SetTime(1.0);
    // Unlike a stopped source, a playing one does not start over from its end: the next block is
    // silent and playback is finished.
    EXPECT_TRUE(Silent(MixBlock()));
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioSourceTest, MuteSilencesAtOnceWithoutRestarting)
{
    auto* s = NewSource(RampClip(1.0));
    s->SetLoop(true);
    s->Play();
    // This block also moves the position by 480 frames, which the sums below include.
    EXPECT_EQ(RampFrame(MixBlock()[0], 1.0), 0);

    s->SetMute(true);
    EXPECT_TRUE(Silent(MixBlock()));
    RunFrames(6);
    EXPECT_TRUE(s->IsPlaying());
    // Two blocks of 0.01 s and six frames of 1/60 s.
    EXPECT_DOUBLE_EQ(s->Time(), 0.02 + 0.1) << "the position advances while muted";

    s->SetMute(false);
    // 960 + 4800 = clip frame 5760, the place the sound would have reached without the mute.
    EXPECT_EQ(RampFrame(MixBlock()[0], 1.0), 2 * kBlock + Frames(0.1));
}

TEST_F(AudioSourceTest, PlayDelayedStartsAfterTheDelay)
{
    auto* s = NewSource(RampClip(1.0));
    s->PlayDelayed(0.5);
    EXPECT_TRUE(s->IsPlaying()) << "a scheduled source counts as playing";
    // 30 frames take exactly the 0.5 s of delay, so the clip is about to start and its time is
    // still 0.
    RunFrames(30);
    EXPECT_DOUBLE_EQ(s->Time(), 0.0);
    RunFrames(30);
    EXPECT_DOUBLE_EQ(s->Time(), 0.5);

    // The first sound comes exactly delay frames into the block.
    s->PlayDelayed(0.005);
    // The second PlayDelayed replaces the running playback. 0.005 s is 240 frames, so floats 0 to
    // 479 are zero and the left sample of clip frame 0 is at index 480.
    auto block = MixBlock();
    EXPECT_TRUE(std::all_of(block.begin(), block.begin() + 240 * 2, [](float v) { return v == 0.f; }));
    EXPECT_EQ(RampFrame(block[240 * 2], 1.0), 0);
}

TEST_F(AudioSourceTest, PauseKeepsThePositionAndStopRewinds)
{
    auto* s = NewSource(RampClip(2.0));
    s->Play();
    RunFrames(30);
    s->Pause();
    EXPECT_FALSE(s->IsPlaying());
    // Half a second passes while paused and must not move the position.
    RunFrames(30);
    EXPECT_DOUBLE_EQ(s->Time(), 0.5);
    EXPECT_TRUE(Silent(MixBlock()));

    s->UnPause();
    EXPECT_EQ(RampFrame(MixBlock()[0], 2.0), Frames(0.5));

    s->Pause();
    s->Play();
    // The block mixed after UnPause moved playback from frame 24000 to 24480, and it continues
    // there.
    EXPECT_EQ(RampFrame(MixBlock()[0], 2.0), Frames(0.5) + kBlock) << "Play after Pause resumes";

    s->Play();
    EXPECT_EQ(RampFrame(MixBlock()[0], 2.0), 0) << "Play while playing starts over";

    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_DOUBLE_EQ(s->Time(), 0.0);
    // UnPause only continues a paused source; after Stop there is nothing to continue.
    s->UnPause();
    EXPECT_FALSE(s->IsPlaying()) << "UnPause does not start a stopped source";
}

TEST_F(AudioSourceTest, NewClipStopsAndRewinds)
{
    auto* s = NewSource(RampClip(1.0));
    s->Play();
    RunFrames(10);
    // A new clip ends the running playback, so the caller has to call Play again to hear it.
    s->SetClip(RampClip(2.0));
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_DOUBLE_EQ(s->Time(), 0.0);
    EXPECT_DOUBLE_EQ(s->ClipLength(), 2.0);

    s->SetClip(nullptr);
    s->Play();
    EXPECT_FALSE(s->IsPlaying()) << "nothing to play without a clip";
}

TEST_F(AudioSourceTest, ObserverHearsEachChangeInOrder)
{
    auto* s = NewSource(RampClip(0.5));
    std::vector<AudioPlaybackEvent> heard;
    s->SetObserver([&](AudioSource& source, AudioPlaybackEvent e) {
        EXPECT_EQ(&source, s);
        heard.push_back(e);
    });
    s->Play();
    s->Pause();
    s->Pause(); // already paused: nothing to report
    s->UnPause();
    s->Stop();
    // Stopping a stopped source is not reported either; the expected list holds a single Stopped.
    s->Stop();
    s->Play();
    RunFrames(30); // ends in the last frame's mixing; reported by the next Update
    // The 0.5 s clip ended in the last Advance, after that frame's Step, so the observer has not
    // heard of it yet.
    EXPECT_EQ(heard.back(), AudioPlaybackEvent::Played);
    RunFrames(1);
    s->Play();
    const std::vector<AudioPlaybackEvent> expected = {
        AudioPlaybackEvent::Played, AudioPlaybackEvent::Paused, AudioPlaybackEvent::Unpaused,
        AudioPlaybackEvent::Stopped, AudioPlaybackEvent::Played, AudioPlaybackEvent::Ended,
        AudioPlaybackEvent::Played,
    };
    EXPECT_EQ(heard, expected);
}

TEST_F(AudioSourceTest, EndIsReportedBeforeALaterPlay)
{
    // 480 frames, exactly one block, so a single MixBlock plays it to the end.
    auto* s = NewSource(RampClip(0.01));
    std::vector<AudioPlaybackEvent> heard;
    s->SetObserver([&](AudioSource&, AudioPlaybackEvent e) { heard.push_back(e); });
    s->Play();
    MixBlock(); // ends on the audio thread, no Update in between
    // Play has to report the waiting end first. Otherwise Ended would arrive after the second
    // Played and seem to belong to the new playback.
    s->Play();
    const std::vector<AudioPlaybackEvent> expected = {
        AudioPlaybackEvent::Played, AudioPlaybackEvent::Ended, AudioPlaybackEvent::Played,
    };
    EXPECT_EQ(heard, expected);
}

TEST_F(AudioSourceTest, DisabledSourceStopsAndRefusesToPlay)
{
    auto* object = runtime.CreateObject("Speaker");
    auto* s = NewSource(RampClip(1.0), object);
    std::vector<AudioPlaybackEvent> heard;
    s->SetObserver([&](AudioSource&, AudioPlaybackEvent e) { heard.push_back(e); });
    s->Play();
    RunFrames(3);
    // Switching the object off stops and rewinds its source; it is not a pause.
    object->SetActive(false);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_DOUBLE_EQ(s->Time(), 0.0);

    // Limits the log search to messages written from here on.
    const auto since = Log::Next();
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(Log::Contains("Can not play a disabled audio source", since));
    // The refused Play adds no event.
    const std::vector<AudioPlaybackEvent> expected = { AudioPlaybackEvent::Played, AudioPlaybackEvent::Stopped };
    EXPECT_EQ(heard, expected);
}

TEST_F(AudioSourceTest, AudioIgnoresTheTimeScale)
{
    // A scale of 0 freezes scaled time, yet 60 real frames must still finish the one-second clip.
    runtime.SetTimeScale(0.f);
    auto* s = NewSource(RampClip(1.0));
    s->Play();
    RunFrames(60);
    EXPECT_FALSE(s->IsPlaying());
}

TEST(AudioSourceWithoutMixer, PlaysSilentlyOnRealTime)
{
    Log::SetConsoleEnabled(false);
    Runtime runtime;
    runtime.SetTimeScale(0.5f);
    auto* s = runtime.CreateObject("Speaker")->AddComponent<AudioSource>();
    s->SetClip(RampClip(1.0));
    s->Play();
    // With no mixer to advance it, the source moves on by the real step length. Scaled time would
    // have reached only half of 59/60 s.
    for (int i = 0; i < 59; ++i)
        runtime.Step(kFrame);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_DOUBLE_EQ(s->Time(), 59.0 / 60);
    runtime.Step(kFrame);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioSourceTest, SourceOutlivesItsMixer)
{
    auto* s = NewSource(RampClip(1.0));
    s->Play();
    RunFrames(30);
    // Both the services and the fixture hold the mixer, so both have to let go. The source is
    // halfway by then, and the other 30 frames come from the runtime's steps alone.
    runtime.GetServices().Clear();
    mixer.reset();
    for (int i = 0; i < 29; ++i)
        runtime.Step(kFrame);
    EXPECT_TRUE(s->IsPlaying());
    runtime.Step(kFrame);
    EXPECT_FALSE(s->IsPlaying()) << "the source carried on by itself";
}

TEST_F(AudioSourceTest, MixingThreadRunsWhileTheMainThreadChangesSources)
{
    std::atomic<bool> done { false };
    std::atomic<bool> outOfRange { false };
    std::thread audio([&] {
        std::vector<float> out(kBlock * 2);
        while (!done.load()) {
            mixer->Mix(out.data(), kBlock);
            // Written as a negated range check so that NaN fails too, since each comparison with
            // NaN is false.
            for (float v : out)
                if (!(v >= -1.f && v <= 1.f))
                    outOfRange = true;
        }
    });
    // One clip shared by all sources, so the audio thread reads it while sources take it up and
    // drop it.
    auto clip = RampClip(0.05);
    for (int round = 0; round < 200; ++round) {
        auto* object = runtime.CreateObject("Speaker");
        for (int i = 0; i < 5; ++i) {
            auto* s = NewSource(clip, object);
            s->SetLoop(i % 2 == 0);
            s->SetOutputGroup(i % 2 ? &mixer->Sounds() : &mixer->Music());
            s->Play();
            // At most 0.04 s, inside the 0.05 s clip. The SetClip below stops this playback again,
            // and PlayDelayed starts the new clip.
            s->SetTime(0.01 * i);
            s->SetVolume(0.2f);
            s->SetClip(RampClip(0.01));
            s->PlayDelayed(0.001);
        }
        // Steps through 0, 0.5 and 1 while the other thread is mixing.
        mixer->Music().SetVolume(static_cast<float>(round % 3) / 2);
        runtime.Step(kFrame);
        // The object goes while its sources may still be playing and the audio thread may be
        // inside Mix.
        runtime.Destroy(object);
    }
    runtime.Step(kFrame);
    // Must come before join, which would otherwise wait forever. The code since the thread's start
    // must not return early, because destroying a running std::thread ends the process.
    done = true;
    audio.join();
    EXPECT_FALSE(outOfRange.load());
}
