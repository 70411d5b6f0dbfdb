#pragma once
#include "engine/core/Math.h"
#include "engine/core/Time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wp {

enum class Ease { Linear, OutQuad, InQuad, InOutQuad, OutBack, InBack, InOutSine, InSine, OutSine, OutCubic, InOutCubic };

// Ease value at x = elapsed / duration in 0..1.
float Evaluate(Ease ease, float x);

enum class LoopType { Restart, Yoyo, Incremental };

// Whether killing a tween first jumps it to its end and runs its completion.
enum class Completion { Skip, Run };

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
    // Clock::Real advances by real (unscaled) time.
    Tween& SetUpdate(Clock clock);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart); // -1: forever
    // The tween dies silently when the target is gone.
    Tween& SetTarget(std::weak_ptr<const void> target);
    Tween& SetId(int id);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);
    // Names the tween in the error line when one of its callbacks throws.
    Tween& SetOrigin(std::string origin);

    bool IsActive() const;
    bool IsPlaying() const;
    // Stops the tween. With Completion::Run it first jumps to its end and runs the completion.
    void Kill(Completion completion = Completion::Skip);
    void Complete() { Kill(Completion::Run); }
    void Pause();
    void Play();

    explicit operator bool() const { return IsActive(); }

private:
    friend class ScopedTween;
    struct TweenData* Data() const;
    TweenManager* _manager { nullptr };
    uint32_t _index { 0 };
    uint32_t _generation { 0 };
};

// Owns and advances every tween. The runtime ticks it once per frame after Update.
// Tweens created or killed during a tick (from a callback) are safe: new ones start next tick.
// Every setter, update and completion callback runs guarded: a throwing setter or update kills
// its tween (logged, no completion), a throwing completion is logged, and the tick goes on.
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
    // Runs callback after delay seconds on the given clock (real time unless told).
    Tween DelayedCall(float delay, std::function<void()> callback, Clock clock = Clock::Real);

    // Kills every tween with this target (or id); returns how many.
    int Kill(const std::shared_ptr<const void>& target, Completion completion = Completion::Skip);
    int KillById(int id, Completion completion = Completion::Skip);
    int KillAll();

    void Tick(float deltaTime, float unscaledDeltaTime);
    int ActiveCount() const;

    // Expires with the manager, so handles kept elsewhere know it is gone.
    std::weak_ptr<const void> Life() const { return _life; }

private:
    friend class Tween;
    Tween Add(TweenData&& data);
    void Finish(uint32_t index, bool runComplete);
    float Apply(TweenData* d);

    std::shared_ptr<const int> _life { std::make_shared<const int>(0) };
    std::vector<std::unique_ptr<TweenData>> _tweens;
    std::vector<uint32_t> _free;
    uint64_t _tick { 0 }; // tweens born during a tick wait for the next one
};

// A tween or timer that belongs to its owner: kept as a member, it kills its tween (without the
// completion) when the owner goes, and when a new tween is assigned to it. Move-only. Safe after
// the tween ended and after the tween manager itself is gone.
class ScopedTween {
public:
    ScopedTween() = default;
    ScopedTween(Tween tween) : _tween(tween), _life(tween._manager ? tween._manager->Life() : std::weak_ptr<const void> {}) { }
    ScopedTween(const ScopedTween&) = delete;
    ScopedTween& operator=(const ScopedTween&) = delete;
    ScopedTween(ScopedTween&& other) noexcept : _tween(other._tween), _life(std::move(other._life)) { other._tween = {}; }
    ScopedTween& operator=(ScopedTween&& other) noexcept
    {
        if (this != &other) {
            Kill();
            _tween = other._tween;
            _life = std::move(other._life);
            other._tween = {};
        }
        return *this;
    }
    ~ScopedTween() { Kill(); }

    void Kill(Completion completion = Completion::Skip)
    {
        if (!_life.expired())
            _tween.Kill(completion);
        _tween = {};
        _life.reset();
    }
    bool IsActive() const { return !_life.expired() && _tween.IsActive(); }
    explicit operator bool() const { return IsActive(); }
    // The handle, for Pause/Play and the setters; check IsActive() first when the manager may be gone.
    Tween& operator*() { return _tween; }
    Tween* operator->() { return &_tween; }

private:
    Tween _tween;
    std::weak_ptr<const void> _life;
};

// Punch offsets and segment durations, exposed for tests of the punch shape.
struct PunchSegment {
    Vec3 target;
    float duration;
};
std::vector<PunchSegment> PunchSegments(Vec3 punch, float duration, int vibrato, float elasticity);

} // namespace wp
