#pragma once
#include "engine/core/Mutex.h"
#include "engine/platform/CameraPicture.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wp {

// A camera picture fed by a producer thread (a device reader, the virtual camera). The producer
// fills a buffer from Acquire and hands it over with Publish; the main thread swaps the newest one
// in when it asks for Version(), so a picture costs the main thread one pointer swap under a lock
// and never waits for decoding. Pictures the main thread never saw are recycled.
//
// A producer that breaks off calls Fail(reason); the main thread then logs
// `Camera "<name>" stopped sending pictures: <reason>` once and the picture reports Failed().
class LiveCameraPicture : public CameraPicture {
public:
    struct Options {
        std::string deviceName;
        int width { 0 };
        int height { 0 };
        int fps { 30 };
        int rotation { 0 };
        bool mirrored { false };
        // No new picture for this long (the first may take twice as long) fails the picture as
        // "no picture for N s"; 0: never. Checked on the main thread, so a producer stuck in a
        // driver call is noticed too.
        double stallSeconds { 0 };
    };

    explicit LiveCameraPicture(Options options);
    ~LiveCameraPicture() override;

    // ---- main thread
    int Width() const override { return _options.width; }
    int Height() const override { return _options.height; }
    uint64_t Version() const override;
    const uint8_t* Pixels() const override { return _front.empty() ? nullptr : _front.data(); }
    const std::string& DeviceName() const override { return _options.deviceName; }
    bool IsPlaying() const override { return !_stopped && !Failed(); }
    bool Failed() const override;
    // Stops the producer (the stop action runs once, on this thread) and keeps the last picture.
    void Stop() override;
    int RotationAngle() const override { return _options.rotation; }
    bool IsVerticallyMirrored() const override { return _options.mirrored; }
    int FramesPerSecond() const override { return _options.fps; }

    // What stops the producer (joins its thread); set before the producer starts.
    void SetStopAction(std::function<void()> stop) { _stopAction = std::move(stop); }
    // Pictures handed over so far (by the producer) and taken in (by the main thread).
    uint64_t PublishedCount() const { return _published.load(); }

    // ---- producer thread
    // A buffer of Width() × Height() × 4 bytes to fill (RGBA, rows top down); it may be grown.
    std::vector<uint8_t> Acquire();
    void Publish(std::vector<uint8_t> rgba);
    void Fail(const std::string& reason);
    // True once Stop() was called: the producer should end.
    bool StopRequested() const { return _stopRequested.load(); }

private:
    void TakeNewest() const;
    void RecordFailure(const std::string& reason) const;
    static int64_t Now();

    Options _options;
    std::function<void()> _stopAction;
    std::atomic<bool> _stopRequested { false };
    std::atomic<uint64_t> _published { 0 };
    std::atomic<int64_t> _lastPublish { 0 };
    int64_t _opened { 0 };
    bool _stopped { false };

    // Shared with the producer; the main thread's getters take pictures in, hence mutable.
    mutable Mutex _mutex;
    mutable std::vector<uint8_t> _pending WP_GUARDED_BY(_mutex);
    mutable bool _hasPending WP_GUARDED_BY(_mutex) { false };
    mutable std::vector<uint8_t> _spare WP_GUARDED_BY(_mutex);
    mutable std::string _failure WP_GUARDED_BY(_mutex);

    mutable std::vector<uint8_t> _front;
    mutable uint64_t _version { 0 };
    mutable bool _failedSeen { false };
};

} // namespace wp
