#pragma once
#include "engine/core/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace wp {

enum class Ease { Linear, OutQuad, InQuad, InOutQuad, OutBack, InBack, InOutSine, InSine, OutSine, OutCubic, InOutCubic };

// Ease value at x = elapsed / duration in 0..1.
float Evaluate(Ease ease, float x);

enum class LoopType { Restart, Yoyo, Incremental };

class TweenManager;

// Handle to a tween or delayed call. A handle whose tween has completed or been killed is a no-op;
// so is a handle whose target has been destroyed.
class Tween {
public:
    Tween() = default;
    Tween(TweenManager* m, uint32_t index, uint32_t generation) : _manager(m), _index(index), _generation(generation) { }

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    Tween& SetSpeedBased(bool speedBased = true);
    // true: advances by real (unscaled) time.
    Tween& SetUpdate(bool independentUpdate);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart); // -1: forever
    // The tween dies silently when the target is gone.
    Tween& SetTarget(std::weak_ptr<const void> target);
    Tween& SetId(int id);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);

    bool IsActive() const;
    bool IsPlaying() const;
    // Stops the tween. With complete = true it first jumps to its end and runs the completion.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause();
    void Play();

    explicit operator bool() const { return IsActive(); }

private:
    struct TweenData* Data() const;
    TweenManager* _manager { nullptr };
    uint32_t _index { 0 };
    uint32_t _generation { 0 };
};

// Owns and advances every tween. The runtime ticks it once per frame after Update.
// Tweens created or killed during a tick (from a callback) are safe: new ones start next tick.
class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;
    using FloatGet = std::function<float()>;
    using FloatSet = std::function<void(float)>;
    using Vec3Get = std::function<Vec3()>;
    using Vec3Set = std::function<void(Vec3)>;

    // Value tween; the start value is read on the first update after the delay.
    Tween To(FloatGet get, FloatSet set, float end, float duration);
    Tween To(Vec3Get get, Vec3Set set, Vec3 end, float duration);
    // Whole-number counter: sets round(start + change * ease).
    Tween ToInt(std::function<int()> get, std::function<void(int)> set, int end, float duration);
    // Punch: shakes around the start value by the punch vector and returns to it.
    Tween Punch(Vec3Get get, Vec3Set set, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
    // Runs callback after delay seconds; real time unless ignoreTimeScale is false.
    Tween DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = true);

    // Kills every tween with this target (or id); returns how many.
    int Kill(const std::shared_ptr<const void>& target, bool complete = false);
    int KillById(int id, bool complete = false);
    int KillAll();

    void Tick(float deltaTime, float unscaledDeltaTime);
    int ActiveCount() const;

private:
    friend class Tween;
    Tween Add(TweenData&& data);
    void Finish(uint32_t index, bool runComplete);

    std::vector<std::unique_ptr<TweenData>> _tweens;
    std::vector<uint32_t> _free;
    uint64_t _tick { 0 }; // tweens born during a tick wait for the next one
};

// Punch offsets and segment durations, exposed for tests of the punch shape.
struct PunchSegment {
    Vec3 target;
    float duration;
};
std::vector<PunchSegment> PunchSegments(Vec3 punch, float duration, int vibrato, float elasticity);

} // namespace wp
