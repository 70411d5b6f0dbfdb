/*
 * Turns queued video paths into stills on one worker thread and hands the results back through the
 * dispatcher. A request's callback waits in a main-thread map and its job in a queue guarded by
 * the mutex, tied by the id, so erasing the callback silences an answer already on its way. Each
 * request opens one dispatcher job, closed once by the worker, Cancel or the destructor.
 */
#include "engine/media/VideoThumbnailer.h"

#include "engine/media/VideoDecoder.h"

#include <fmt/format.h>

#include <algorithm>

namespace wp {

// The thread is the last member declared, so the mutex, queue and quit flag that Run uses exist
// before it starts.
VideoThumbnailer::VideoThumbnailer(MainThreadDispatcher& dispatcher)
    : _dispatcher(dispatcher)
    , _waiting(std::make_shared<Waiting>())
    , _worker([this] { Run(); })
{
}

VideoThumbnailer::~VideoThumbnailer()
{
    size_t dropped = 0;
    {
        MutexLock lock(_mutex);
        _quit = true;
        // The worker ends the count of a job it is already decoding, so only jobs still queued are
        // counted here.
        dropped = _jobs.size();
        _jobs.clear();
    }
    _wake.NotifyAll();
    _worker.join();
    for (size_t i = 0; i < dropped; ++i)
        _dispatcher.EndJob();
    _waiting->callbacks.clear();
}

uint64_t VideoThumbnailer::Request(std::filesystem::path path, Callback done, int maxWidth, int maxHeight)
{
    const uint64_t id = ++_nextId;
    _waiting->callbacks[id] = std::move(done);
    // Counted before the worker can see the job, which it could otherwise end before it had begun.
    _dispatcher.BeginJob();
    {
        MutexLock lock(_mutex);
        _jobs.push_back({ id, std::move(path), maxWidth, maxHeight });
    }
    _wake.NotifyOne();
    return id;
}

void VideoThumbnailer::Cancel(uint64_t id)
{
    if (_waiting->callbacks.erase(id) == 0)
        return;
    bool unqueued = false;
    {
        MutexLock lock(_mutex);
        auto it = std::find_if(_jobs.begin(), _jobs.end(), [id](const Job& job) { return job.id == id; });
        if (it != _jobs.end()) {
            _jobs.erase(it);
            unqueued = true;
        }
    }
    // A job the worker has taken ends its own pending count when it posts its (ignored) answer.
    if (unqueued)
        _dispatcher.EndJob();
}

void VideoThumbnailer::Run()
{
    for (;;) {
        Job job;
        {
            MutexLock lock(_mutex);
            while (!_quit && _jobs.empty())
                _wake.Wait(lock);
            if (_quit)
                return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        auto still = std::make_shared<VideoStillResult>(DecodeFirstFrame(job.path, job.maxWidth, job.maxHeight));
        _dispatcher.Post([waiting = _waiting, id = job.id, still] {
            auto it = waiting->callbacks.find(id);
            if (it == waiting->callbacks.end())
                return;
            // Moved out and erased before the call, so the callback can itself call Request or
            // Cancel without disturbing the entry in use.
            Callback done = std::move(it->second);
            waiting->callbacks.erase(it);
            if (done)
                done(std::move(*still));
        });
        // After the post, so that the pending count never drops to zero in between.
        _dispatcher.EndJob();
    }
}

VideoStillResult VideoThumbnailer::DecodeFirstFrame(const std::filesystem::path& path, int maxWidth, int maxHeight)
{
    auto fail = [&](const std::string& reason) {
        return Unexpected(fmt::format("Cannot read video '{}': {}", path.string(), reason));
    };
    VideoDecoderOptions options;
    options.threads = 1;
    options.maxWidth = maxWidth;
    options.maxHeight = maxHeight;
    auto decoder = VideoDecoder::Open(path, options);
    if (!decoder)
        return fail(decoder.error());
    VideoFrame frame;
    auto got = (*decoder)->Next(frame);
    if (!got)
        return fail(got.error());
    // A successful Next may still bring no picture, which counts as a failure because a still is
    // never empty.
    if (!*got || frame.rgba.empty())
        return fail("it holds no pictures");
    VideoStill still;
    still.width = frame.width;
    still.height = frame.height;
    still.rgba = std::move(frame.rgba);
    still.duration = (*decoder)->Info().duration;
    return still;
}

} // namespace wp
