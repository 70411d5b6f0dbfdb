/*
 * Animates parts by adding waves, offsets and steady rates to their rest poses and writing the
 * sums into their transforms. SetTrigger chooses a state through Enter, and LateUpdate advances
 * its time, follows it to the next state when it runs out and fades from the poses last shown. The
 * steps share _parts, which PartAt fills on first use and whose rest poses OnDisable writes back.
 */
#include "engine/render/Animator.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace wp {

namespace {
    constexpr float kTwoPi = 6.28318530717959f;

    Vec3 Mix(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    Vec3 Mul(Vec3 a, Vec3 b) { return { a.x * b.x, a.y * b.y, a.z * b.z }; }
}

void Animator::AddState(AnimationState state)
{
    _states.push_back(std::move(state));
    if (_current.empty())
        _current = _states.front().name;
}

// With duplicate names the first state added wins. The pointer lasts only until AddState changes
// the list.
const AnimationState* Animator::Find(std::string_view name) const
{
    for (const auto& s : _states)
        if (s.name == name)
            return &s;
    return nullptr;
}

bool Animator::HasState(std::string_view name) const
{
    return Find(name) != nullptr;
}

int Animator::TriggerCount(std::string_view name) const
{
    auto it = _triggerCounts.find(name);
    return it == _triggerCounts.end() ? 0 : it->second;
}

void Animator::SetTrigger(const std::string& name)
{
    // Counted before the lookup, so triggers without a state count too.
    ++_triggerCounts[name];
    if (!Find(name)) {
        if (std::find(_reportedUnknown.begin(), _reportedUnknown.end(), name) == _reportedUnknown.end()) {
            _reportedUnknown.push_back(name);
            Log::Warning("Animator of {} has no state {}", GetObject() ? GetObject()->Name() : "?", name);
        }
        return;
    }
    Enter(name);
}

void Animator::Enter(const std::string& name)
{
    // Cross-fade from wherever the parts are now.
    _blendFrom.clear();
    // Taking the shown pose, not the target, lets a trigger arrive in the middle of a fade without
    // a jump.
    for (auto& [path, part] : _parts)
        _blendFrom[path] = part.shown;
    const AnimationState* state = Find(name);
    _blendSeconds = state ? state->blendSeconds : 0;
    _current = name;
    _time = 0;
}

Animator::Part* Animator::PartAt(const std::string& path)
{
    auto it = _parts.find(path);
    if (it != _parts.end()) {
        if (!it->second.object.expired())
            return &it->second;
        // The object is gone; a new one at the same path gets its own rest pose.
        _parts.erase(it);
    }
    Object* o = path.empty() ? GetObject() : GetObject()->Find(path);
    // Misses are not remembered, so a part added later is found on a following frame.
    if (!o)
        return nullptr;
    const Transform& t = std::as_const(*o).GetTransform();
    Pose rest { t.localPosition, t.localEulerAngles, t.localScale };
    return &(_parts[path] = Part { o->Weak(), rest, rest });
}

void Animator::LateUpdate()
{
    if (_states.empty())
        return;
    const AnimationState* state = Find(_current);
    if (!state)
        return;
    _time += static_cast<float>(GetRuntime().GetTime().deltaTime);
    if (state->duration > 0 && _time >= state->duration) {
        // Time beyond the duration is dropped: a 1 s state reaching 1.02 s starts the next at 0.
        // An unknown next state falls back to the first.
        std::string next = state->next.empty() || !Find(state->next) ? _states.front().name : state->next;
        Enter(next);
        // Enter changed _current, so the old pointer would still play the finished state.
        state = Find(_current);
    }

    // Every part any state moves: parts the current state leaves alone go back to rest.
    std::map<std::string, Pose> target;
    for (const auto& s : _states)
        for (const auto& track : s.tracks)
            if (Part* part = PartAt(track.part))
                target.emplace(track.part, part->rest);
    for (const auto& track : state->tracks) {
        auto it = target.find(track.part);
        if (it == target.end())
            continue;
        // Phase is in cycles: 0.25 starts the swing at its peak.
        float wave = std::sin(kTwoPi * (track.frequency * _time + track.phase));
        Vec3 delta = track.offset + track.amplitude * wave + track.rate * _time;
        Pose& pose = it->second;
        switch (track.property) {
        case AnimatedProperty::Position: pose.position = pose.position + delta; break;
        case AnimatedProperty::Rotation: pose.rotation = pose.rotation + delta; break;
        // Scale changes are relative: a rest scale of 2 with a delta of 0.1 gives 2.2. Several
        // tracks on one part build on each other.
        case AnimatedProperty::Scale: pose.scale = Mul(pose.scale, Vec3 { 1, 1, 1 } + delta); break;
        }
    }

    // With a fade of 0.15 s, 0.06 s in gives 0.4; a fade of 0 snaps at once.
    float blend = _blendSeconds > 0 ? std::min(1.f, _time / _blendSeconds) : 1.f;
    for (auto& [path, pose] : target) {
        Part* part = PartAt(path);
        auto object = part ? part->object.lock() : nullptr;
        if (!object)
            continue;
        Pose shown = pose;
        // A part first touched after Enter has no starting pose and takes its target directly.
        auto from = _blendFrom.find(path);
        if (blend < 1 && from != _blendFrom.end())
            shown = { Mix(from->second.position, pose.position, blend), Mix(from->second.rotation, pose.rotation, blend),
                Mix(from->second.scale, pose.scale, blend) };
        Transform& t = object->GetTransform();
        t.localPosition = shown.position;
        t.localEulerAngles = shown.rotation;
        t.localScale = shown.scale;
        part->shown = shown;
    }
}

void Animator::OnDisable()
{
    // A model switched off comes back at rest, in its first state, like a freshly made one.
    for (auto& [path, part] : _parts)
        if (auto o = part.object.lock()) {
            Transform& t = o->GetTransform();
            t.localPosition = part.rest.position;
            t.localEulerAngles = part.rest.rotation;
            t.localScale = part.rest.scale;
            part.shown = part.rest;
        }
    // With no starting poses left, the first state resumes without a fade. The cached rest poses
    // stay in use.
    _blendFrom.clear();
    if (!_states.empty())
        _current = _states.front().name;
    _time = 0;
}

} // namespace wp
