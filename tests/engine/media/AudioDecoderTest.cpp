/*
 * Makes short sound files with the ffmpeg tool, loads them with AudioDecoder and measures the
 * decoded samples. The suite creates one temporary directory and tries the tool once; if that
 * fails, its tests are skipped. The measurements compare level, channel order, length and pitch
 * with the tone that was asked for. Further tests feed in files without usable sound and run many
 * loads at the same time.
 */
#include "engine/media/AudioDecoder.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <future>

extern char** environ;

using namespace wp;
namespace fs = std::filesystem;

namespace {

// Runs a tool with fixed arguments, no shell in between; true when it exits with 0.
bool RunTool(std::vector<std::string> args)
{
    // The pointers refer to the strings in args, which is the function's own copy and outlives the
    // child's start. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    // A tool ended by a signal has no exit code, so a normal exit is checked first.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One second of 440 Hz: amplitude 0.5 on the left and 0.25 on the right (or 0.5 when mono).
bool MakeTone(const fs::path& file, int rate, int channels, const std::vector<std::string>& codec)
{
    // The bar separates the channels' expressions: one expression gives a mono file, two give a
    // stereo one.
    const std::string expr = channels == 1 ? "0.5*sin(2*PI*440*t)" : "0.5*sin(2*PI*440*t)|0.25*sin(2*PI*440*t)";
    std::vector<std::string> args = { "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi",
        "-i", "aevalsrc=" + expr + ":s=" + std::to_string(rate) + ":d=1" };
    // Options placed after the input apply to the output file, whose name must come last. With no
    // codec options ffmpeg chooses by the file's extension.
    args.insert(args.end(), codec.begin(), codec.end());
    args.push_back(file.string());
    return RunTool(args);
}

struct Peaks {
    float left { 0 }, right { 0 };
    int leftRisingCrossings { 0 };
    double seconds { 0 }; // length of the measured part
};

// Peaks and upward zero crossings of the middle of the clip, away from codec edges.
Peaks Measure(const AudioClip& clip)
{
    Peaks p;
    // A mono clip plays its one channel on both sides.
    const int right = clip.Channels() - 1;
    // Skips a tenth at either end. For 48000 frames this measures 4800 up to 43200, which is 0.8
    // seconds or about 352 periods of 440 Hz.
    const int64_t from = clip.Frames() / 10, to = clip.Frames() * 9 / 10;
    p.seconds = static_cast<double>(to - from) / kAudioSampleRate;
    for (int64_t i = from; i < to; ++i) {
        p.left = std::max(p.left, std::abs(clip.Sample(i, 0)));
        p.right = std::max(p.right, std::abs(clip.Sample(i, right)));
        // Counts one crossing per period, even when a sample is exactly zero. The first frame is
        // left out because its predecessor lies outside the measured part.
        if (i > from && clip.Sample(i - 1, 0) < 0 && clip.Sample(i, 0) >= 0)
            ++p.leftRisingCrossings;
    }
    return p;
}

class AudioDecoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // mkdtemp replaces the six X in place, so the string holds the real directory name only
        // after the call.
        std::string pattern = (fs::temp_directory_path() / "wp-audio-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        toolsWork = MakeTone(dir / "probe.wav", 48000, 1, {});
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    void SetUp() override
    {
        if (!toolsWork)
            GTEST_SKIP() << "ffmpeg is not available to make test sounds";
    }

    // Static because each test gets a fixture object of its own, while the directory and the
    // probe's result are shared by the suite.
    static inline fs::path dir;
    static inline bool toolsWork { false };
};

} // namespace

TEST_F(AudioDecoderTest, DecodesEachFormatTo48kSixteenBitKeepingMonoSoundsMono)
{
    struct Case {
        const char* file;
        int rate, channels;
        std::vector<std::string> codec;
        // In seconds. Lossy formats get more room, since their encoders may add samples at the
        // ends.
        double lengthTolerance;
    };
    const Case cases[] = {
        { "mono44k.wav", 44100, 1, { "-c:a", "pcm_s16le" }, 0.001 },
        { "stereo48k.wav", 48000, 2, { "-c:a", "pcm_s24le" }, 0.0 },
        { "low22k.wav", 22050, 2, { "-c:a", "pcm_u8" }, 0.001 },
        { "float96k.wav", 96000, 2, { "-c:a", "pcm_f32le" }, 0.001 },
        { "tone.ogg", 44100, 2, { "-c:a", "libvorbis" }, 0.01 },
        { "tone.mp3", 44100, 2, { "-c:a", "libmp3lame" }, 0.05 },
        { "mono.mp3", 22050, 1, { "-c:a", "libmp3lame" }, 0.05 },
        // Raw AAC has no edit list: the encoder's priming and padding stay in.
        { "tone.aac", 44100, 2, { "-c:a", "aac", "-b:a", "256k" }, 0.05 },
        { "tone.m4a", 48000, 2, { "-c:a", "aac", "-b:a", "256k" }, 0.01 },
        { "tone.mp4", 44100, 1, { "-c:a", "aac", "-b:a", "256k" }, 0.03 },
        { "tone.flac", 32000, 2, { "-c:a", "flac" }, 0.001 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto path = dir / c.file;
        ASSERT_TRUE(MakeTone(path, c.rate, c.channels, c.codec));
        auto result = AudioDecoder::Load(path);
        ASSERT_TRUE(result) << result.error();
        ASSERT_NE(*result, nullptr);
        EXPECT_EQ((*result)->Name(), path.stem().string());
        EXPECT_EQ((*result)->Channels(), c.channels);
        EXPECT_TRUE((*result)->Samples().empty()) << "kept as 16-bit samples";
        // Two bytes per sample and channel: 48000 stereo frames take 192000 bytes.
        EXPECT_EQ((*result)->Bytes(), static_cast<size_t>((*result)->Frames()) * c.channels * 2);
        // Half a frame is added for rounding, so even the case with tolerance 0.0 allows that
        // much.
        EXPECT_NEAR((*result)->Length(), 1.0, c.lengthTolerance + 0.5 / kAudioSampleRate);

        const auto p = Measure(**result);
        // Each codec list starts with "-c:a", so the encoder's name is at index 1; a new case must
        // keep that order.
        const bool lossless = c.codec[1].starts_with("pcm") || c.codec[1] == "flac";
        // One step of 8-bit sound is 1/128, about 0.008, hence the wider limit than for the other
        // lossless formats.
        const float tolerance = c.codec[1] == "pcm_u8" ? 0.01f : lossless ? 0.002f : 0.05f;
        EXPECT_NEAR(p.left, 0.5f, tolerance);
        EXPECT_NEAR(p.right, c.channels == 1 ? 0.5f : 0.25f, tolerance) << "channel mapping";
        // Still 440 Hz after resampling.
        EXPECT_NEAR(p.leftRisingCrossings, 440 * p.seconds, 2);
    }
}

TEST_F(AudioDecoderTest, UndecodableFilesGiveAnErrorNamingThem)
{
    {
        std::ofstream(dir / "notes.mp3") << std::string(4000, 'x') << "this is a text file, not a sound";
        // Opening the stream is enough to create a file of zero bytes.
        std::ofstream(dir / "empty.ogg");
    }
    ASSERT_TRUE(MakeTone(dir / "full.wav", 48000, 2, {}));
    {
        // Everything up to and including the data chunk's header, no samples.
        std::ifstream in(dir / "full.wav", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        const auto data = bytes.find("data");
        ASSERT_NE(data, std::string::npos);
        // The eight bytes are the four letters of the chunk's name and the four bytes of its
        // length.
        std::ofstream(dir / "header-only.wav", std::ios::binary) << bytes.substr(0, data + 8);
    }
    ASSERT_TRUE(RunTool({ "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
        "color=c=red:s=32x32:d=0.2", "-c:v", "mpeg4", (dir / "silent-video.mp4").string() }));

    struct Case {
        const char* file;
        const char* reason; // part of the message, empty when FFmpeg's own wording is used
    };
    const Case cases[] = {
        { "missing.wav", "" },
        { "notes.mp3", "" },
        { "empty.ogg", "" },
        { "header-only.wav", "no audio samples" },
        { "silent-video.mp4", "no audio stream" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto path = dir / c.file;
        auto result = AudioDecoder::Load(path);
        ASSERT_FALSE(result);
        EXPECT_NE(result.error().find("Cannot load audio clip '" + path.string() + "'"), std::string::npos) << result.error();
        // Searching for an empty reason matches at position 0, so those cases check only the first
        // part of the message.
        EXPECT_NE(result.error().find(c.reason), std::string::npos) << result.error();
    }
}

TEST_F(AudioDecoderTest, LoadsOnSeveralWorkerThreadsAtOnce)
{
    // Names and codecs belong together by index.
    const char* names[] = { "w1.ogg", "w2.mp3", "w3.m4a", "w4.wav" };
    const std::vector<std::string> codecs[] = { { "-c:a", "libvorbis" }, { "-c:a", "libmp3lame" }, { "-c:a", "aac" }, {} };
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(MakeTone(dir / names[i], 44100, 2, codecs[i]));

    std::vector<std::future<AudioLoadResult>> loads;
    // All twelve loads are started before the first result is fetched, so they can overlap, also
    // on the same file. The async policy rules out running them lazily on this thread.
    for (int round = 0; round < 3; ++round)
        for (const char* n : names)
            loads.push_back(std::async(std::launch::async, [path = dir / n] { return AudioDecoder::Load(path); }));
    for (auto& f : loads) {
        auto result = f.get();
        ASSERT_TRUE(result) << result.error();
        EXPECT_NEAR((*result)->Length(), 1.0, 0.05);
    }
}
