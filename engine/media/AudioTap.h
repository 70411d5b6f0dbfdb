#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace wp {

// A copy of what the mixer plays, on its way from the audio thread to a recorder's worker: a
// single-producer single-consumer ring of fixed-size blocks. The producer (AudioMixer::Mix, on
// the audio device's thread) never waits and never allocates: a block that finds the ring full is
// dropped and counted. Each block carries its place in the stream (frames since the tap was
// attached), so the consumer fills a dropped stretch with silence and what follows keeps its time.
//
// With waitForSpace (a virtual clock: the producer is the main thread calling Advance) Push waits
// for room instead, so a headless clip holds every sample. Close (the consumer is gone) ends any
// wait and makes later pushes no-ops.
class AudioTap {
public:
    static constexpr int kBlockFrames = 1024;

    struct Block {
        int64_t start { 0 }; // frames since the tap was attached
        int frames { 0 };
        const float* samples { nullptr }; // interleaved, frames * channels
    };

    // blocks: the ring's size (128 blocks of 1024 frames: 2.7 s at 48 kHz).
    explicit AudioTap(int channels = 2, int blocks = 128, bool waitForSpace = false);
    AudioTap(const AudioTap&) = delete;
    AudioTap& operator=(const AudioTap&) = delete;

    // Producer: interleaved samples just mixed.
    void Push(const float* interleaved, int frames);

    // Consumer: the oldest block not yet taken, if any; Pop gives its slot back.
    bool Peek(Block& block) const;
    void Pop();
    void Close();

    int Channels() const { return _channels; }
    // Blocks lost to a full ring.
    int64_t Dropped() const { return _dropped.load(std::memory_order_relaxed); }

private:
    struct Slot {
        int64_t start { 0 };
        int frames { 0 };
    };
    size_t SlotCount() const { return _slots.size(); }

    const int _channels;
    const bool _waitForSpace;
    std::vector<Slot> _slots;
    std::vector<float> _samples; // SlotCount() * kBlockFrames * channels
    std::atomic<uint64_t> _head { 0 }; // next slot to write (producer)
    std::atomic<uint64_t> _tail { 0 }; // next slot to read (consumer)
    std::atomic<int64_t> _dropped { 0 };
    std::atomic<bool> _closed { false };
    int64_t _position { 0 }; // producer only: frames mixed since attach

    // Only for waitForSpace: the producer sleeps here until the consumer frees a slot.
    std::mutex _spaceMutex;
    std::condition_variable _space;
};

} // namespace wp
