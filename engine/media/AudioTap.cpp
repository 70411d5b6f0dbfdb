/*
 * Moves audio from one producer thread to one consumer thread through a ring of slots, each with
 * its own fixed stretch of one sample array. Push fills the slot at _head and then advances it;
 * Peek reads the slot at _tail and Pop advances that. Both counters only grow and are reduced
 * modulo the slot count, so their difference is the number of filled slots.
 */
#include "engine/media/AudioTap.h"

#include <algorithm>
#include <cstring>

namespace wp {

AudioTap::AudioTap(int channels, int blocks, bool waitForSpace)
    : _channels(std::max(1, channels))
    , _waitForSpace(waitForSpace)
    , _slots(static_cast<size_t>(std::max(2, blocks)))
    , _samples(_slots.size() * kBlockFrames * static_cast<size_t>(_channels))
{
}

void AudioTap::Push(const float* interleaved, int frames)
{
    while (frames > 0) {
        // A long push is split over several slots: 2500 frames become blocks of 1024, 1024 and
        // 452.
        const int n = std::min(frames, kBlockFrames);
        const int64_t start = _position;
        // Advanced before the ring is checked, so a dropped block still shows as a gap between
        // start values.
        _position += n;
        if (_closed.load(std::memory_order_acquire))
            return;
        const uint64_t head = _head.load(std::memory_order_relaxed);
        auto full = [&] { return head - _tail.load(std::memory_order_acquire) >= SlotCount(); };
        if (full() && _waitForSpace) {
            std::unique_lock lock(_spaceMutex);
            _space.wait(lock, [&] { return !full() || _closed.load(std::memory_order_acquire); });
            if (_closed.load(std::memory_order_acquire))
                return;
        }
        if (full()) {
            _dropped.fetch_add(1, std::memory_order_relaxed);
        } else {
            const size_t index = head % SlotCount();
            _slots[index] = { start, n };
            std::memcpy(_samples.data() + index * kBlockFrames * _channels, interleaved,
                static_cast<size_t>(n) * _channels * sizeof(float));
            // The release store comes last: Peek's acquire load then sees the slot and its samples
            // complete.
            _head.store(head + 1, std::memory_order_release);
        }
        interleaved += static_cast<size_t>(n) * _channels;
        frames -= n;
    }
}

bool AudioTap::Peek(Block& block) const
{
    const uint64_t tail = _tail.load(std::memory_order_relaxed);
    if (tail == _head.load(std::memory_order_acquire))
        return false;
    const size_t index = tail % SlotCount();
    block.start = _slots[index].start;
    block.frames = _slots[index].frames;
    // Points into the ring itself, so the samples must be used before Pop lets Push overwrite
    // them.
    block.samples = _samples.data() + index * kBlockFrames * _channels;
    return true;
}

void AudioTap::Pop()
{
    const uint64_t tail = _tail.load(std::memory_order_relaxed);
    if (tail == _head.load(std::memory_order_acquire))
        return;
    _tail.store(tail + 1, std::memory_order_release);
    if (_waitForSpace) {
        // Taking the lock orders this wake-up after a producer's check of the ring.
        std::lock_guard lock(_spaceMutex);
        _space.notify_one();
    }
}

void AudioTap::Close()
{
    _closed.store(true, std::memory_order_release);
    std::lock_guard lock(_spaceMutex);
    _space.notify_all();
}

} // namespace wp
