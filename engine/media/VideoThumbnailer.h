#pragma once
#include "engine/core/Expected.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Mutex.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace wp {

// The first picture of a video file.
struct VideoStill {
    int width { 0 };
    int height { 0 };
    // RGBA, rows top down (PixelTexture::SetPixels takes it as is).
    std::vector<uint8_t> rgba;
    // Of the clip, in seconds (0 when the file does not say).
    double duration { 0 };
};

// A still (never empty), or why there is none: "Cannot read video '<path>': <reason>".
using VideoStillResult = Expected<VideoStill>;

// Decodes first pictures of video files (album thumbnails) on one worker thread of its own.
// Results reach the main thread through the dispatcher; while requests are outstanding they count
// as pending dispatcher jobs, so the automation `settle` command and the demo tour wait for them. Destroying the thumbnailer
// drops what is still queued (those callbacks never run); the dispatcher must outlive it.
class VideoThumbnailer {
public:
    using Callback = std::function<void(VideoStillResult)>;

    explicit VideoThumbnailer(MainThreadDispatcher& dispatcher);
    ~VideoThumbnailer();
    VideoThumbnailer(const VideoThumbnailer&) = delete;
    VideoThumbnailer& operator=(const VideoThumbnailer&) = delete;

    // Queues one file; done runs on the main thread. maxWidth/maxHeight (0: none) scale the
    // picture down to fit, keeping its aspect. Returns the request's id for Cancel.
    uint64_t Request(std::filesystem::path path, Callback done, int maxWidth = 0, int maxHeight = 0);
    // Forgets a request: its callback never runs, and a file still queued is not decoded (one
    // being decoded is finished and thrown away). Unknown or answered ids are ignored.
    void Cancel(uint64_t id);

    // The same, on the calling thread (any thread).
    static VideoStillResult DecodeFirstFrame(const std::filesystem::path& path, int maxWidth = 0, int maxHeight = 0);

private:
    struct Job {
        uint64_t id { 0 };
        std::filesystem::path path;
        int maxWidth { 0 };
        int maxHeight { 0 };
    };
    // The callbacks of requests not yet answered, by id. Shared with the posted answers, which
    // may run after the thumbnailer is gone: they then find nothing to call. Main thread only.
    struct Waiting {
        std::map<uint64_t, Callback> callbacks;
    };
    void Run();

    MainThreadDispatcher& _dispatcher;
    std::shared_ptr<Waiting> _waiting;
    uint64_t _nextId { 0 };
    Mutex _mutex;
    ConditionVariable _wake;
    std::deque<Job> _jobs WP_GUARDED_BY(_mutex);
    bool _quit WP_GUARDED_BY(_mutex) { false };
    std::thread _worker;
};

} // namespace wp
