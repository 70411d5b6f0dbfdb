/*
 * Moves pictures from a producer thread to the main thread through three buffers: the pending one,
 * the main thread's front one and a spare that goes back to the producer. Publish only stores a
 * picture; it becomes visible when the main thread calls Version or Failed, which run TakeNewest.
 * Failures wait in the same shared state until TakeNewest logs them.
 */
#include "engine/platform/LiveCameraPicture.h"

#include "engine/core/Log.h"

#include <chrono>

namespace wp {

LiveCameraPicture::LiveCameraPicture(Options options) : _options(std::move(options)), _opened(Now()) { }

int64_t LiveCameraPicture::Now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

LiveCameraPicture::~LiveCameraPicture() { Stop(); }

uint64_t LiveCameraPicture::Version() const
{
    TakeNewest();
    return _version;
}

bool LiveCameraPicture::Failed() const
{
    TakeNewest();
    return _failedSeen;
}

// Any call that gets here may swap the front buffer, so ask Pixels again after Version, Failed or
// IsPlaying.
void LiveCameraPicture::TakeNewest() const
{
    std::string failure;
    if (_options.stallSeconds > 0 && !_stopped && !_failedSeen) {
        int64_t last = _lastPublish.load();
        // With stallSeconds at 3, the first picture may take 6 s from construction and each later
        // one 3 s. A _lastPublish of 0 means none has come yet.
        double limit = _options.stallSeconds * (last ? 1 : 2);
        double waited = double(Now() - (last ? last : _opened)) / 1e6;
        if (waited > limit)
            RecordFailure("no picture for " + std::to_string(int(waited + 0.5)) + " s");
    }
    {
        // Locked only now because RecordFailure above takes the same mutex.
        MutexLock lock(_mutex);
        if (_hasPending && !_stopped) {
            // The old front becomes the producer's next buffer.
            std::swap(_front, _pending);
            _spare = std::move(_pending);
            _pending.clear();
            _hasPending = false;
            ++_version;
        }
        if (!_failure.empty() && !_failedSeen) {
            failure = _failure;
            _failedSeen = true;
        }
    }
    if (!failure.empty())
        Log::Error("Camera \"{}\" stopped sending pictures: {}", _options.deviceName, failure);
}

void LiveCameraPicture::Stop()
{
    if (_stopped)
        return;
    // Both flags are set before the stop action, which may join the producer: its loop has to see
    // StopRequested to end.
    _stopped = true;
    _stopRequested = true;
    if (_stopAction) {
        auto stop = std::move(_stopAction);
        _stopAction = nullptr;
        stop();
    }
}

std::vector<uint8_t> LiveCameraPicture::Acquire()
{
    std::vector<uint8_t> buffer;
    {
        MutexLock lock(_mutex);
        buffer = std::move(_spare);
        _spare.clear();
    }
    // A recycled buffer still holds an old picture, so the producer has to write every pixel.
    buffer.resize(size_t(_options.width) * _options.height * 4);
    return buffer;
}

void LiveCameraPicture::Publish(std::vector<uint8_t> rgba)
{
    // Larger is fine: converters may ask for slack past the last row.
    if (rgba.size() < size_t(_options.width) * _options.height * 4)
        return;
    MutexLock lock(_mutex);
    // An unseen picture is replaced; its buffer is kept for the next one.
    if (_hasPending)
        _spare = std::move(_pending);
    _pending = std::move(rgba);
    _hasPending = true;
    ++_published;
    _lastPublish = Now();
}

void LiveCameraPicture::Fail(const std::string& reason) { RecordFailure(reason); }

void LiveCameraPicture::RecordFailure(const std::string& reason) const
{
    MutexLock lock(_mutex);
    // The first reason is kept. An empty one is given a text, because an empty _failure means that
    // nothing failed.
    if (_failure.empty())
        _failure = reason.empty() ? "unknown error" : reason;
}

} // namespace wp
