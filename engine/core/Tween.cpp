/*
 * Animates values over time by calling a getter once for the start value and a setter on each
 * update. The factory methods put a TweenData into a pooled slot and return a Tween, a light
 * handle of slot index and generation. Tick then drives each slot through its delay, its passes
 * and its completion callback, with Apply computing the value and Finish giving the slot back.
 * Since user callbacks may kill or start tweens in the middle of this, slots live on the heap at
 * fixed addresses, and generation and bornTick tell a reused slot from the tween that held it
 * before.
 */
#include "engine/core/Tween.h"

#include "engine/core/Guard.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wp {

namespace {
    constexpr float kOvershoot = 1.70158f;

    // Shortens v to length max and keeps its direction; shorter vectors pass unchanged. The l > 0
    // test keeps a zero vector out of the division.
    Vec3 ClampMagnitude(Vec3 v, float max)
    {
        float l = v.Length();
        return l > max && l > 0 ? v * (max / l) : v;
    }
}

struct TweenData;
static std::string_view OriginOf(const TweenData& d, std::string_view fallback);

// The result may leave 0..1 for the Back eases, so setters must accept values past either end:
// OutBack at 0.5 gives about 1.088 and InBack about -0.088.
float Evaluate(Ease ease, float x)
{
    x = Clamp01(x);
    constexpr float pi = std::numbers::pi_v<float>;
    switch (ease) {
    case Ease::Linear: return x;
    case Ease::OutQuad: return -x * (x - 2);
    case Ease::InQuad: return x * x;
    case Ease::InOutQuad: return x < 0.5f ? 2 * x * x : -1 + (4 - 2 * x) * x;
    case Ease::OutBack: {
        float y = x - 1;
        return y * y * ((kOvershoot + 1) * y + kOvershoot) + 1;
    }
    case Ease::InBack: return x * x * ((kOvershoot + 1) * x - kOvershoot);
    case Ease::InOutSine: return -0.5f * (std::cos(pi * x) - 1);
    case Ease::InSine: return 1 - std::cos(x * pi / 2);
    case Ease::OutSine: return std::sin(x * pi / 2);
    case Ease::OutCubic: {
        float y = x - 1;
        return y * y * y + 1;
    }
    case Ease::InOutCubic: return x < 0.5f ? 4 * x * x * x : (x - 1) * (2 * x - 2) * (2 * x - 2) + 1;
    }
    return x;
}

// Builds a swing that alternates around zero, shrinks, and ends at zero. Segment times grow as 1,
// 2, 3... and add up to duration. For a punch of length 1, duration 1, vibrato 4 and elasticity
// 0.5, the times are 0.1, 0.2, 0.3, 0.4 and the targets 1, -0.375, 0.5, 0 along the punch.
std::vector<PunchSegment> PunchSegments(Vec3 punch, float duration, int vibrato, float elasticity)
{
    elasticity = Clamp01(elasticity);
    float strength = punch.Length();
    // At least two segments, one out and one back, even when vibrato or duration is tiny.
    int n = std::max(2, static_cast<int>(vibrato * duration));
    float decay = strength / n;
    float weightSum = n * (n + 1) / 2.f;
    std::vector<PunchSegment> out;
    for (int i = 0; i < n; ++i) {
        PunchSegment s;
        s.duration = duration * (i + 1) / weightSum;
        if (i < n - 1) {
            // Elasticity scales only the backward swings; at 0 the value returns to the start
            // point without passing it.
            if (i == 0)
                s.target = punch;
            else if (i % 2 != 0)
                s.target = -ClampMagnitude(punch, strength * elasticity);
            else
                s.target = ClampMagnitude(punch, strength);
            strength -= decay;
        } else {
            s.target = {};
        }
        out.push_back(s);
    }
    return out;
}

enum class TweenKind { Float, Vector, Int, Punch, Delay };

struct TweenData {
    // Goes up each time Add fills the slot and survives Finish, so an old handle can't reach a
    // newer tween in the same slot.
    uint32_t generation { 0 };
    bool alive { false };
    TweenKind kind { TweenKind::Float };
    TweenManager::FloatGet getF;
    TweenManager::FloatSet setF;
    TweenManager::Vec3Get getV;
    TweenManager::Vec3Set setV;
    std::function<int()> getI;
    std::function<void(int)> setI;
    float startF { 0 }, endF { 0 };
    Vec3 startV {}, endV {};
    int startI { 0 }, endI { 0 };
    std::vector<PunchSegment> segments;
    // Seconds per pass, or units per second while speedBased is set and the tween has not started;
    // Apply converts it.
    float duration { 0 };
    float delay { 0 };
    float delayElapsed { 0 };
    float elapsed { 0 };
    bool delayDone { false };
    bool started { false };
    bool paused { false };
    bool speedBased { false };
    bool independent { false };
    // An empty weak_ptr also counts as expired, so this flag separates "no target was set" from
    // "the target is gone".
    bool hasTarget { false };
    std::weak_ptr<const void> target;
    int id { -1 };
    int loops { 1 };
    int loopsDone { 0 };
    LoopType loopType { LoopType::Restart };
    Ease ease { Ease::OutQuad };
    // The tick count at creation. Tick skips tweens whose bornTick is not below its own number, so
    // one created inside a callback first moves on the next tick.
    uint64_t bornTick { 0 };
    std::function<void()> onComplete;
    std::function<void()> onUpdate;
    std::string origin;
};

static std::string_view OriginOf(const TweenData& d, std::string_view fallback) { return d.origin.empty() ? fallback : std::string_view(d.origin); }

// Defined here, where TweenData is complete, because destroying the owned slots needs the full
// type.
TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

// Gives null once the tween has finished, its slot has been reused or its target has died. The
// setters below then do nothing, so stale handles can still be chained.
TweenData* Tween::Data() const
{
    if (!_manager || _index >= _manager->_tweens.size())
        return nullptr;
    auto* d = _manager->_tweens[_index].get();
    if (!d->alive || d->generation != _generation)
        return nullptr;
    if (d->hasTarget && d->target.expired())
        return nullptr;
    return d;
}

// Punch tweens ignore this; their segments use OutQuad.
Tween& Tween::SetEase(Ease ease)
{
    if (auto* d = Data())
        d->ease = ease;
    return *this;
}
// Counted once, before the first pass and not between loops. Changing it after the delay has run
// out has no effect.
Tween& Tween::SetDelay(float seconds)
{
    if (auto* d = Data())
        d->delay = seconds;
    return *this;
}
// Must be set before the first update, when Apply turns the speed into a duration. Punch tweens
// and delayed calls ignore it.
Tween& Tween::SetSpeedBased(bool speedBased)
{
    if (auto* d = Data())
        d->speedBased = speedBased;
    return *this;
}
Tween& Tween::SetUpdate(Clock clock)
{
    if (auto* d = Data())
        d->independent = clock == Clock::Real;
    return *this;
}
// A negative count repeats until killed; 0 and 1 both play a single pass.
Tween& Tween::SetLoops(int loops, LoopType type)
{
    if (auto* d = Data()) {
        d->loops = loops;
        d->loopType = type;
    }
    return *this;
}
// The target is held weakly, so a tween doesn't keep it alive. When it dies, the next tick that
// reaches the tween drops it without its completion callback.
Tween& Tween::SetTarget(std::weak_ptr<const void> target)
{
    if (auto* d = Data()) {
        d->target = std::move(target);
        d->hasTarget = true;
    }
    return *this;
}
Tween& Tween::SetId(int id)
{
    if (auto* d = Data())
        d->id = id;
    return *this;
}
// There is one callback per tween and a later call replaces it. A delayed call keeps its action
// here, so setting this on one replaces the action.
Tween& Tween::OnComplete(std::function<void()> callback)
{
    if (auto* d = Data())
        d->onComplete = std::move(callback);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> callback)
{
    if (auto* d = Data())
        d->onUpdate = std::move(callback);
    return *this;
}
Tween& Tween::SetOrigin(std::string origin)
{
    if (auto* d = Data())
        d->origin = std::move(origin);
    return *this;
}
bool Tween::IsActive() const { return Data() != nullptr; }
bool Tween::IsPlaying() const
{
    auto* d = Data();
    return d && !d->paused;
}
// Does nothing when the target has already died, even with Completion::Run; Tick reclaims that
// slot.
void Tween::Kill(Completion completion)
{
    if (Data())
        _manager->Finish(_index, completion == Completion::Run);
}
void Tween::Pause()
{
    if (auto* d = Data())
        d->paused = true;
}
void Tween::Play()
{
    if (auto* d = Data())
        d->paused = false;
}

Tween TweenManager::Add(TweenData&& data)
{
    uint32_t index;
    if (!_free.empty()) {
        index = _free.back();
        _free.pop_back();
    } else {
        index = static_cast<uint32_t>(_tweens.size());
        _tweens.push_back(std::make_unique<TweenData>());
    }
    auto& slot = *_tweens[index];
    // Read before the assignment below, which overwrites the whole slot, generation included.
    uint32_t generation = slot.generation + 1;
    slot = std::move(data);
    slot.generation = generation;
    slot.alive = true;
    slot.bornTick = _tick;
    return Tween(this, index, generation);
}

// The getter isn't called here but on the first update after the delay, so the tween starts from
// whatever the value is by then.
Tween TweenManager::To(FloatGet get, FloatSet set, float end, float duration)
{
    TweenData d;
    d.kind = TweenKind::Float;
    d.getF = std::move(get);
    d.setF = std::move(set);
    d.endF = end;
    d.duration = duration;
    return Add(std::move(d));
}

Tween TweenManager::To(Vec3Get get, Vec3Set set, Vec3 end, float duration)
{
    TweenData d;
    d.kind = TweenKind::Vector;
    d.getV = std::move(get);
    d.setV = std::move(set);
    d.endV = end;
    d.duration = duration;
    return Add(std::move(d));
}

Tween TweenManager::ToInt(std::function<int()> get, std::function<void(int)> set, int end, float duration)
{
    TweenData d;
    d.kind = TweenKind::Int;
    d.getI = std::move(get);
    d.setI = std::move(set);
    d.endI = end;
    d.duration = duration;
    return Add(std::move(d));
}

Tween TweenManager::Punch(Vec3Get get, Vec3Set set, Vec3 punch, float duration, int vibrato, float elasticity)
{
    TweenData d;
    d.kind = TweenKind::Punch;
    d.getV = std::move(get);
    d.setV = std::move(set);
    d.segments = PunchSegments(punch, duration, vibrato, elasticity);
    d.duration = duration;
    d.ease = Ease::OutQuad;
    return Add(std::move(d));
}

// A tween with no value: Tick waits out the delay and finishes it, which runs the callback. Even a
// zero delay waits for a tick and never runs the callback inside this call.
Tween TweenManager::DelayedCall(float delay, std::function<void()> callback, Clock clock)
{
    TweenData d;
    d.kind = TweenKind::Delay;
    d.delay = delay;
    d.duration = 0;
    d.independent = clock == Clock::Real;
    d.onComplete = std::move(callback);
    return Add(std::move(d));
}

// Ends a tween and frees its slot. With runComplete it first sets the end value and then calls the
// completion callback, which is skipped if setting the value threw.
void TweenManager::Finish(uint32_t index, bool runComplete)
{
    auto& d = *_tweens[index];
    if (!d.alive)
        return;
    std::function<void()> complete;
    std::string origin;
    bool jumped = true;
    if (runComplete) {
        // Jump to the end value first.
        jumped = RunGuarded(OriginOf(d, "Tween setter"), [&] {
        switch (d.kind) {
        case TweenKind::Float:
            if (!d.started && d.getF)
                d.startF = d.getF();
            if (d.setF)
                d.setF(d.endF);
            break;
        case TweenKind::Vector:
            if (d.setV)
                d.setV(d.endV);
            break;
        case TweenKind::Int:
            if (d.setI)
                d.setI(d.endI);
            break;
        case TweenKind::Punch:
            // A punch ends where it began, so the start value is restored; before its first update
            // nothing has moved.
            if (d.started && d.setV)
                d.setV(d.startV);
            break;
        case TweenKind::Delay: break;
        }
        });
        complete = std::move(d.onComplete);
        // Copied to a local because the slot's own string is cleared before the callback runs.
        origin = d.kind == TweenKind::Delay ? "Delayed call" : "Tween completion";
        if (!d.origin.empty())
            origin = d.origin;
    }
    d.alive = false;
    d.getF = nullptr;
    d.setF = nullptr;
    d.getV = nullptr;
    d.setV = nullptr;
    d.getI = nullptr;
    d.setI = nullptr;
    // The slot outlives the tween, so the callbacks are dropped now to release what they captured.
    d.onUpdate = nullptr;
    d.onComplete = nullptr;
    d.target.reset();
    d.origin.clear();
    _free.push_back(index);
    // Runs last, when the slot is already free: the callback may start a tween that takes this
    // very slot, so d must not be used from here on.
    if (complete && jumped)
        RunGuarded(origin, complete);
}

// Compares ownership, not addresses, so it works without locking and matches pointers to different
// parts of one owned object.
static bool SameOwner(const std::weak_ptr<const void>& a, const std::shared_ptr<const void>& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

int TweenManager::Kill(const std::shared_ptr<const void>& target, Completion completion)
{
    const bool complete = completion == Completion::Run;
    int n = 0;
    // With Completion::Run, callbacks run inside this loop and may add slots, so it goes by index
    // and reads the size anew on each pass.
    for (uint32_t i = 0; i < _tweens.size(); ++i) {
        auto& d = *_tweens[i];
        if (d.alive && d.hasTarget && SameOwner(d.target, target)) {
            Finish(i, complete);
            ++n;
        }
    }
    return n;
}

// Tweens without an id carry -1, so passing -1 kills those.
int TweenManager::KillById(int id, Completion completion)
{
    const bool complete = completion == Completion::Run;
    int n = 0;
    for (uint32_t i = 0; i < _tweens.size(); ++i) {
        if (_tweens[i]->alive && _tweens[i]->id == id) {
            Finish(i, complete);
            ++n;
        }
    }
    return n;
}

// Values stay where they are and no completion callback runs.
int TweenManager::KillAll()
{
    int n = 0;
    for (uint32_t i = 0; i < _tweens.size(); ++i)
        if (_tweens[i]->alive) {
            Finish(i, false);
            ++n;
        }
    return n;
}

// Also counts paused and delayed tweens, and those whose target died but which Tick has not yet
// dropped.
int TweenManager::ActiveCount() const
{
    int n = 0;
    for (auto& t : _tweens)
        n += t->alive ? 1 : 0;
    return n;
}

// Reads the start value on the first update, then sets the value for this update; returns x.
float TweenManager::Apply(TweenData* d)
{
    if (!d->started) {
        d->started = true;
        switch (d->kind) {
        case TweenKind::Float:
            d->startF = d->getF();
            // Distance over speed: from 0 to 10 at speed 5 takes 2 seconds. A speed of 0 or less
            // gives duration 0, which jumps to the end on this update.
            if (d->speedBased)
                d->duration = d->duration > 0 ? std::abs(d->endF - d->startF) / d->duration : 0;
            break;
        case TweenKind::Vector:
        case TweenKind::Punch:
            d->startV = d->getV();
            if (d->speedBased && d->kind == TweenKind::Vector)
                d->duration = d->duration > 0 ? (d->endV - d->startV).Length() / d->duration : 0;
            break;
        case TweenKind::Int:
            d->startI = d->getI();
            if (d->speedBased)
                d->duration = d->duration > 0 ? std::abs(d->endI - d->startI) / d->duration : 0;
            break;
        case TweenKind::Delay: break;
        }
    }
    float x = d->duration > 0 ? std::min(d->elapsed / d->duration, 1.f) : 1.f;
    if (x > 1.f - 1e-5f)
        x = 1.f;
    // Odd passes of a yoyo run backwards: in the second pass x = 0.25 is evaluated at 0.75. The
    // unmirrored x is still returned, since Tick uses it to detect the end of the pass.
    bool yoyoBack = d->loopType == LoopType::Yoyo && (d->loopsDone % 2 == 1);
    float xe = yoyoBack ? 1 - x : x;
    switch (d->kind) {
    case TweenKind::Float: d->setF(d->startF + (d->endF - d->startF) * Evaluate(d->ease, xe)); break;
    case TweenKind::Vector: {
        float e = Evaluate(d->ease, xe);
        d->setV(d->startV + (d->endV - d->startV) * e);
        break;
    }
    case TweenKind::Int: {
        double v = d->startI + static_cast<double>(d->endI - d->startI) * Evaluate(d->ease, xe);
        // Rounds to the nearest integer instead of cutting off, so the end value is hit exactly;
        // in the default rounding mode halves go to the even neighbour, 2.5 to 2.
        d->setI(static_cast<int>(std::nearbyint(v)));
        break;
    }
    case TweenKind::Punch: {
        // Walks the segments, with t as the time left inside the current one. With times 0.1, 0.2,
        // 0.3, 0.4, an elapsed 0.25 falls 0.15 into the second, which is 0.75 of it. Past the last
        // segment the offset is zero, leaving the start value.
        float t = d->elapsed;
        Vec3 from {};
        Vec3 value {};
        bool placed = false;
        for (auto& s : d->segments) {
            if (t <= s.duration) {
                float e = Evaluate(Ease::OutQuad, s.duration > 0 ? t / s.duration : 1);
                value = from + (s.target - from) * e;
                placed = true;
                break;
            }
            t -= s.duration;
            from = s.target;
        }
        d->setV(d->startV + (placed ? value : Vec3 {}));
        break;
    }
    case TweenKind::Delay: break;
    }
    return x;
}

void TweenManager::Tick(float deltaTime, float unscaledDeltaTime)
{
    uint64_t tick = ++_tick;
    // Fixed up front so that slots appended by callbacks wait for the next tick; bornTick does the
    // same for reused ones.
    size_t count = _tweens.size();
    for (uint32_t i = 0; i < count; ++i) {
        TweenData* d = _tweens[i].get();
        if (!d->alive || d->paused || d->bornTick >= tick)
            continue;
        if (d->hasTarget && d->target.expired()) {
            Finish(i, false);
            continue;
        }
        float dt = d->independent ? unscaledDeltaTime : deltaTime;
        if (!d->delayDone) {
            d->delayElapsed += dt;
            if (d->delayElapsed < d->delay)
                continue;
            // The time beyond the delay goes into the first pass: with a delay of 0.5 and 0.52
            // counted, the tween starts 0.02 in.
            dt = d->delayElapsed - d->delay;
            d->delayDone = true;
        }
        if (d->kind == TweenKind::Delay) {
            Finish(i, true);
            continue;
        }
        d->elapsed += dt;
        // Frame deltas summed in floats fall a hair short of the duration; treat that as the end.
        float x = 1.f;
        // A tween whose getter or setter throws is dropped: it would throw again every frame.
        if (!RunGuarded(OriginOf(*d, "Tween setter"), [&] { x = Apply(d); })) {
            d = _tweens[i].get();
            // The callback may have ended this tween before throwing, and a new one may already
            // sit in the slot; bornTick keeps that one from being killed.
            if (d->alive && d->bornTick < tick)
                Finish(i, false);
            continue;
        }
        // The setter may have killed or replaced this tween.
        d = _tweens[i].get();
        if (!d->alive || d->bornTick >= tick)
            continue;
        // Runs after the setter, so the callback sees the new value. One that throws ends the
        // tween without completion.
        if (d->onUpdate && !RunGuarded(OriginOf(*d, "Tween update callback"), d->onUpdate)) {
            d = _tweens[i].get();
            if (d->alive && d->bornTick < tick)
                Finish(i, false);
            continue;
        }
        d = _tweens[i].get();
        if (!d->alive || d->bornTick >= tick)
            continue;
        if (x >= 1.f) {
            ++d->loopsDone;
            if (d->loops < 0 || d->loopsDone < d->loops) {
                // Keeps the surplus so that loops don't drift: duration 1 and elapsed 1.03 leave
                // 0.03. At most one pass ends per tick, so a larger surplus is worked off over the
                // following ticks.
                d->elapsed = std::max(0.f, d->elapsed - d->duration);
                // Moves the range on by its own length, so 0 to 10 is followed by 10 to 20.
                if (d->loopType == LoopType::Incremental) {
                    float cf = d->endF - d->startF;
                    d->startF = d->endF;
                    d->endF += cf;
                    Vec3 cv = d->endV - d->startV;
                    d->startV = d->endV;
                    d->endV = d->endV + cv;
                }
                continue;
            }
            // Taken out before Finish clears it. Finish gets false because Apply has already set
            // the last value; a jump to the end value would undo a yoyo that finished back at its
            // start.
            auto complete = std::move(d->onComplete);
            d->onComplete = nullptr;
            std::string origin = d->origin.empty() ? std::string(d->kind == TweenKind::Delay ? "Delayed call" : "Tween completion") : d->origin;
            Finish(i, false);
            if (complete)
                RunGuarded(origin, complete);
        }
    }
}

} // namespace wp
