#pragma once
#include "engine/core/Mutex.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace wp {

class AudioTap;
class MainThreadDispatcher;

// How a clip is encoded. The defaults are the AR recording's: 720x1280 portrait, 30 frames per
// second, H.264 at 10 Mbit/s with a key frame every 2 s, and the app's sound as AAC.
struct Mp4RecorderOptions {
    int width { 720 };
    int height { 1280 };
    int framesPerSecond { 30 };
    int64_t bitRate { 10'000'000 };
    double keyFrameSeconds { 2 };
    // The file is fragmented so that a recording cut short (crash, kill, power) still plays up
    // to its last complete fragment.
    double fragmentSeconds { 1 };
    std::string preset { "veryfast" };
    std::string tune { "zerolatency" };
    int threads { 2 };
    // Scheduling priority of the worker and the encoder's threads (nice value, 0 = as the app).
    int niceness { 10 };
    // Frames the capture side can have in flight with a real clock; the queue to the encoder
    // never holds more (6 × 3.7 MB: 200 ms of encoder hiccups at 30 fps). Frames are made when
    // first needed, so an encoder that keeps up costs one or two of them, and all are freed when
    // the clip is finished. With waitForFreeFrame two are made at most: the capture then waits
    // instead of needing a reserve. Pictures larger than the clip (a big window) make fewer frames:
    // the pool never holds more memory than poolFrames pictures of the clip's size.
    int poolFrames { 6 };
    // Layout of the submitted pictures: "rgba" or "bgra" (SDL's ARGB8888 in memory).
    std::string pixelFormat { "rgba" };
    // With a virtual clock (headless) frames come faster than real time: the capture side then
    // waits for a free frame instead of dropping one, so the clip holds every frame asked for.
    bool waitForFreeFrame { false };
    // The app's own mix as it played (SoundTap, fed by the mixer), as AAC (FFmpeg's encoder) at
    // 48 kHz stereo in the same file, cut to the picture's length. Where nothing was mixed (no
    // audio device, a stretch lost to a busy machine) the track is silent: a clip with sound on
    // always has the track, whatever the sound switches were.
    bool sound { true };
    int64_t soundBitRate { 128'000 };
};

struct Mp4RecordingResult {
    bool ok { false };
    std::filesystem::path path; // the clip's file (also on failure: where it was, now deleted)
    std::string error;
    // The failure was for want of room: a full disk or quota, the file-size limit, a read-only disk.
    bool outOfSpace { false };
    int framesWritten { 0 };
    int framesDropped { 0 };     // no free frame when one was due, or two on the same grid slot
    double durationSeconds { 0 }; // of the written video
    int soundBlocksDropped { 0 }; // blocks of the mix that came too late (silence in their place)
};

// Writes one MP4 clip from pictures handed in by the main thread. Opening, colour conversion
// (and scaling of pictures of another size), encoding, muxing and finishing run on a worker
// thread behind a bounded queue of pooled frames;
// the start and finish results come back through the dispatcher (counted as pending jobs, so the
// automation `settle` and the demo tour wait for them; the recording between them is no job). The file is created exclusively ("stem.mp4", then
// "stem_1.mp4", ...) so an existing clip is never truncated, and a clip that fails anywhere
// (encoder, muxer, disk full) is deleted and reported as a failure, never as a good clip.
//
// Thread use: every public member is called on the main thread.
class Mp4Recorder {
public:
    using Callback = std::function<void(const Mp4RecordingResult&)>;

    Mp4Recorder(MainThreadDispatcher& dispatcher, Mp4RecorderOptions options = {});
    Mp4Recorder(const Mp4Recorder&) = delete;
    Mp4Recorder& operator=(const Mp4Recorder&) = delete;
    // A recorder destroyed before Finish (app quitting mid-recording) finishes its file in place
    // so the clip is kept; no callback runs.
    ~Mp4Recorder();

    // Starts the worker, which creates folder/stem.mp4. onStarted gets ok and the path, or the
    // reason. False (and no callback) when this recorder was started before.
    bool Start(const std::filesystem::path& folder, const std::string& stem, Callback onStarted);

    // A free picture buffer (width x height x 4 bytes, pixelFormat) or null when all are in use
    // (the frame is counted as dropped), the recording failed or was finished.
    std::vector<uint8_t>* AcquireFrame();
    // The same for a picture of another size (pictureWidth x pictureHeight x 4 bytes), which the
    // worker scales to the clip's size.
    std::vector<uint8_t>* AcquireFrame(int pictureWidth, int pictureHeight);
    // Hands a filled buffer to the encoder, stamped seconds after the recording's start (real
    // time). Stamps go onto the 1/fps grid; a frame on an already used slot is dropped.
    void SubmitFrame(std::vector<uint8_t>* frame, double seconds);
    // A picture of pictureWidth x pictureHeight (rows of 4-byte pixels, no gaps), scaled to the
    // clip's size on the worker. A size that does not match the buffer drops the frame.
    void SubmitFrame(std::vector<uint8_t>* frame, double seconds, int pictureWidth, int pictureHeight);
    // Gives back a buffer that could not be filled.
    void ReleaseFrame(std::vector<uint8_t>* frame);

    // Flushes the encoder, writes the end of the file and syncs it to disk; onFinished gets the
    // result. Frames submitted before are all encoded.
    void Finish(Callback onFinished);

    // Where the mixer puts its copy of what it plays (null without sound): the capture side adds it
    // to the mixer at the first picture and removes it with the last.
    const std::shared_ptr<AudioTap>& SoundTap() const { return _soundTap; }

    const Mp4RecorderOptions& Options() const { return _options; }
    int FramesDropped() const;
    // Bytes of picture memory the pool holds now.
    size_t PoolBytes() const;

private:
    struct Job {
        std::vector<uint8_t>* frame { nullptr };
        double seconds { 0 };
        bool finish { false };
        int width { 0 };
        int height { 0 };
    };
    class Writer;

    void Run(std::filesystem::path folder, std::string stem, Callback onStarted) WP_EXCLUDES(_mutex);
    void Post(Callback callback, Mp4RecordingResult result);
    void GiveBack(std::vector<uint8_t>* frame) WP_EXCLUDES(_mutex);
    // The free frame to hand out for a picture of that many bytes, or _free.end().
    std::vector<std::vector<uint8_t>*>::iterator FindUsable(size_t bytes) WP_REQUIRES(_mutex);
    static size_t FrameBytes(int width, int height);

    MainThreadDispatcher& _dispatcher;
    Mp4RecorderOptions _options;
    std::shared_ptr<AudioTap> _soundTap;
    mutable Mutex _mutex;
    // Made in the constructor and never changed: the frames themselves are the pool's, handed
    // out through _free.
    std::vector<std::unique_ptr<std::vector<uint8_t>>> _pool;
    // Frames that hold memory sit at the back, so they are taken first.
    std::vector<std::vector<uint8_t>*> _free WP_GUARDED_BY(_mutex);
    std::deque<Job> _jobs WP_GUARDED_BY(_mutex);
    ConditionVariable _jobReady;
    ConditionVariable _frameFree;
    Callback _onFinished WP_GUARDED_BY(_mutex);
    std::thread _worker;
    // Main thread only.
    bool _started { false };
    bool _finishing { false };
    bool _failed WP_GUARDED_BY(_mutex) { false };        // the worker gave up, frames are no longer taken
    bool _finishAwaited WP_GUARDED_BY(_mutex) { false }; // Finish was called
    bool _done WP_GUARDED_BY(_mutex) { false };          // the worker is through; frames are freed
    int _dropped WP_GUARDED_BY(_mutex) { 0 };
};

} // namespace wp
