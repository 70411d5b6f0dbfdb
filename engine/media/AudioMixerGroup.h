#pragma once
#include <atomic>
#include <string>

namespace wp {

// A bus of the mixer that sources route to (music, sounds) with its own volume; every group feeds
// the master group. Groups belong to the mixer and live as long as it does. The volume is read
// by the mixing thread, hence atomic.
class AudioMixerGroup {
public:
    AudioMixerGroup(std::string name, const AudioMixerGroup* parent)
        : _name(std::move(name))
        , _parent(parent)
    {
    }
    AudioMixerGroup(const AudioMixerGroup&) = delete;
    AudioMixerGroup& operator=(const AudioMixerGroup&) = delete;

    const std::string& Name() const { return _name; }
    const AudioMixerGroup* Parent() const { return _parent; }

    // Linear gain; negative values count as 0. Takes effect from the next mixed block.
    void SetVolume(float volume) { _volume.store(volume > 0 ? volume : 0.f, std::memory_order_relaxed); }
    float Volume() const { return _volume.load(std::memory_order_relaxed); }

    // This group's volume times that of every group it feeds into.
    float EffectiveVolume() const
    {
        float v = Volume();
        for (const AudioMixerGroup* g = _parent; g; g = g->_parent)
            v *= g->Volume();
        return v;
    }

private:
    std::string _name;
    const AudioMixerGroup* _parent { nullptr };
    std::atomic<float> _volume { 1.f };
};

} // namespace wp
