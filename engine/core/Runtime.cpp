/*
 * Runs the app one frame at a time and carries objects from creation to destruction, with clocks,
 * coroutines and scene changes driven from the same loop. Step advances the clocks, performs due
 * scene switches, lists the active components once and calls their hooks from that list. Attaching
 * a component awakens it at once, or at the outermost EndConstruction while a hierarchy is being
 * built. Destroy only flags, disables and queues; RunDestroys finishes the queue at the end of
 * Step, whereas scene switches and Quit call DestroyNow directly. The flags _awoken, _started,
 * _enabledCalled and _destroyed tie these paths together, so a hook that changes the hierarchy
 * does not make another one run twice.
 */
#include "engine/core/Runtime.h"

#include "engine/core/Allocator.h"
#include "engine/core/Component.h"
#include "engine/core/DurableWriter.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <csignal>

namespace wp {

namespace {
    Runtime* g_current = nullptr;
    // Tolerance for times summed in doubles: ten additions of 0.1 give slightly less than 1.0, and
    // without it a wait until 1.0 would end one frame late.
    constexpr double kTimeEpsilon = 1e-7;

    // No exception from app code crosses the frame loop.
    template <typename F>
    void Guarded(const char* hook, Component* c, F&& f)
    {
        try {
            f();
        } catch (const std::exception& e) {
            Log::Error("{} of {} failed: {}", hook, c->GetObject() ? c->GetObject()->Name() : "?", e.what());
        } catch (...) {
            Log::Error("{} of {} failed: unknown exception", hook, c->GetObject() ? c->GetObject()->Name() : "?");
        }
    }
}

Runtime::Runtime()
{
    Allocator::Configure();
    // Under a file-size limit (ulimit -f) a write past it would kill the process with SIGXFSZ,
    // without a word and losing everything else in memory; ignored, it fails with EFBIG and each
    // writer handles it like a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // Runtimes nest like a stack: the destructor puts this pointer back, so a runtime created
    // later must be destroyed first.
    _previous = g_current;
    g_current = this;
    _activeScene = std::make_unique<Scene>("Untitled");
    _keepAliveScene = std::make_unique<Scene>("DontDestroyOnLoad");
}

Runtime::~Runtime()
{
    // Suspended bodies are unwound while the scenes still exist, because their locals may refer to
    // components. Bodies that already ended only need their frame freed.
    for (auto& r : _routines)
        if (r->handle && !r->handle.done())
            FinishStoppedRoutine(*r);
        else if (r->handle) {
            r->handle.destroy();
            r->handle = {};
        }
    _routines.clear();
    _tweens.KillAll();
    _activeScene.reset();
    _keepAliveScene.reset();
    // What this runtime saved is on disk when it is gone (the next one, or a reader, sees it).
    DurableWriter::Shared().Wait();
    g_current = _previous;
}

Runtime& Runtime::Current() { return *g_current; }

bool Runtime::HasCurrent() { return g_current != nullptr; }

// Built on unscaled time, so it moves only with Step and ignores the time scale: a start of
// 10:00:00 plus 90 s of real time reads 10:01:30.
DateTime Runtime::Now() const { return _wallStart.AddSeconds(_time.unscaledTime); }

std::vector<Scene*> Runtime::LoadedScenes() const
{
    std::vector<Scene*> out;
    if (_activeScene)
        out.push_back(_activeScene.get());
    if (_keepAliveScene)
        out.push_back(_keepAliveScene.get());
    return out;
}

// ---------------------------------------------------------------- objects

Object* Runtime::CreateObject(std::string name, Object* parent)
{
    auto o = std::make_shared<Object>(*this, std::move(name));
    Object* raw = o.get();
    if (parent) {
        // A child takes over its parent's scene and hierarchy state, so components attached under
        // an inactive parent are not awakened until that branch becomes active.
        raw->_parent = parent;
        raw->_scene = parent->_scene;
        raw->_activeInHierarchy = parent->_activeInHierarchy;
        parent->_children.push_back(std::move(o));
        parent->MarkSubtreeChanged();
    } else {
        raw->_scene = _activeScene.get();
        _activeScene->_roots.push_back(std::move(o));
    }
    return raw;
}

Object* Runtime::Instantiate(const std::function<Object*(Object* parent)>& build, Object* parent)
{
    BeginConstruction();
    Object* o = nullptr;
    try {
        o = build(parent);
    } catch (...) {
        // Keeps the depth balanced when build throws; a count stuck above zero would hold back the
        // Awake of every component attached later. Components built before the throw that are
        // still alive and active are awakened here.
        EndConstruction();
        throw;
    }
    EndConstruction();
    return o;
}

void Runtime::EndConstruction()
{
    // Only the outermost call goes on: at depth 2 the inner call leaves 1 and returns, and the
    // outer one reaches 0 and runs the list.
    if (--_constructionDepth > 0)
        return;
    // Creation steps run in creation order; a step may create more objects, handled in turn.
    for (size_t i = 0; i < _pendingAwake.size(); ++i) {
        // An Awake that calls Instantiate re-enters this function at depth 0, walks the list from
        // its start and clears it. The _awoken test skips entries already handled, and the outer
        // loop then stops because the size is 0; an iterator would not survive this. Components on
        // inactive objects are dropped here and awakened by OnHierarchyActiveChanged.
        auto c = _pendingAwake[i].lock();
        if (c && !c->_awoken && !c->_destroyed && c->_object->ActiveInHierarchy())
            Awaken(c.get());
    }
    _pendingAwake.clear();
}

void Runtime::OnAttached(Component* c)
{
    if (_constructionDepth > 0) {
        _pendingAwake.push_back(c->weak_from_this());
        return;
    }
    if (c->_object->ActiveInHierarchy())
        Awaken(c);
}

void Runtime::Awaken(Component* c)
{
    // Set before the hook, so that activity changes made inside Awake cannot awaken the component
    // a second time.
    c->_awoken = true;
    c->_object->_wasActive = true;
    Guarded("Awake", c, [&] { c->Awake(); });
    // Awake may have disabled, deactivated or destroyed the component, so its state is read again
    // before OnEnable.
    if (c->_enabled && !c->_destroyed && c->_object->ActiveInHierarchy())
        EnableComponent(c);
    if (!c->_destroyed)
        Guarded("OnApplicationPause", c, [&] { c->OnApplicationPause(false); });
}

void Runtime::EnableComponent(Component* c)
{
    if (c->_enabledCalled)
        return;
    // Keeps OnEnable and OnDisable strictly alternating. It changes before the hook runs, so a
    // nested call from inside the hook returns early.
    c->_enabledCalled = true;
    Guarded("OnEnable", c, [&] { c->OnEnable(); });
}

void Runtime::DisableComponent(Component* c)
{
    if (!c->_enabledCalled)
        return;
    c->_enabledCalled = false;
    Guarded("OnDisable", c, [&] { c->OnDisable(); });
}

void Runtime::OnHierarchyActiveChanged(Object* object, bool active)
{
    // Walk the part of the subtree whose hierarchy state follows this object.
    std::vector<std::shared_ptr<Component>> comps;
    // Collects first and calls hooks afterwards, so hooks may alter the tree; the shared pointers
    // keep the components alive meanwhile. A child switched off itself is skipped with all below
    // it, since its hierarchy state does not change: with A above B (off) above C, activating A
    // reaches only A's components.
    std::function<void(Object*)> walk = [&](Object* o) {
        for (auto& c : o->_components)
            comps.push_back(c);
        for (auto& child : o->_children)
            if (child->_activeSelf)
                walk(child.get());
    };
    walk(object);
    for (auto& c : comps) {
        if (c->_destroyed)
            continue;
        if (active) {
            if (_constructionDepth > 0 && !c->_awoken)
                continue; // runs when construction ends
            if (!c->_awoken)
                Awaken(c.get());
            else if (c->_enabled)
                EnableComponent(c.get());
        } else {
            // Routines stop even for a disabled component, and before OnDisable runs.
            StopRoutinesOf(c.get());
            DisableComponent(c.get());
        }
    }
}

void Runtime::Destroy(Object* object)
{
    if (!object || object->_destroyed)
        return;
    object->MarkSubtreeChanged();
    std::function<void(Object*)> flag = [&](Object* o) {
        // The whole subtree is flagged now, but only its top object is queued, since the children
        // go with it. A second Destroy on any object in it returns at the first test.
        o->_destroyed = true;
        for (auto& c : o->_components) {
            StopRoutinesOf(c.get());
            DisableComponent(c.get());
            c->_destroyed = true;
        }
        for (auto& child : o->_children)
            flag(child.get());
    };
    flag(object);
    _pendingDestroy.push_back(object->weak_from_this());
}

void Runtime::DestroyNow(Object* object)
{
    // Keeps the object alive through the detaching and the write that follow, when the tree's own
    // reference is given up.
    auto keep = object->shared_from_this();
    if (!object->_destroyed)
        Destroy(object);
    std::function<void(Object*)> notify = [&](Object* o) {
        for (auto& c : o->_components) {
            // A component that was never awakened gets no OnDestroy, so each OnDestroy has an
            // Awake before it.
            if (c->_awoken)
                Guarded("OnDestroy", c.get(), [&] { c->OnDestroy(); });
            c->_owned.clear(); // no handler reaches a destroyed component
        }
        for (auto& child : o->_children)
            notify(child.get());
    };
    notify(object);
    object->DetachFromParent();
    // Marks the object as finished. When DestroyNow called Destroy itself, the object is also in
    // _pendingDestroy, and RunDestroys skips it by this null scene.
    object->_scene = nullptr;
}

void Runtime::RunDestroys()
{
    while (!_pendingDestroy.empty()) {
        // OnDestroy may destroy further objects. They land in the emptied queue, not in the vector
        // being walked, and the outer loop handles them in the same frame.
        auto batch = std::move(_pendingDestroy);
        _pendingDestroy.clear();
        for (auto& w : batch)
            if (auto o = w.lock(); o && o->_scene)
                DestroyNow(o.get());
    }
}

void Runtime::DontDestroyOnLoad(Object* object)
{
    // Survival applies to whole trees: marking a child moves its root and everything under it.
    Object* root = object;
    while (root->_parent)
        root = root->_parent;
    if (root->_scene == _keepAliveScene.get())
        return;
    auto self = root->shared_from_this();
    root->DetachFromParent();
    _keepAliveScene->_roots.push_back(self);
    root->SetSceneRecursive(_keepAliveScene.get());
}

void Runtime::CollectActive(Object* o, std::vector<Component*>& out)
{
    // Testing the object's own switch is enough, because an inactive ancestor has already ended
    // the descent.
    if (!o->_activeSelf || o->_destroyed)
        return;
    for (auto& c : o->_components)
        if (c->_enabled && c->_awoken)
            out.push_back(c.get());
    for (auto& child : o->_children)
        CollectActive(child.get(), out);
}

// Same selection as CollectActive, but with shared ownership, for the pause and quit hooks that
// run over a list of their own.
void Runtime::CollectComponents(std::vector<std::shared_ptr<Component>>& out) const
{
    std::function<void(Object*)> walk = [&](Object* o) {
        if (!o->_activeSelf || o->_destroyed)
            return;
        for (auto& c : o->_components)
            if (c->_enabled && c->_awoken)
                out.push_back(c);
        for (auto& child : o->_children)
            walk(child.get());
    };
    for (Scene* s : LoadedScenes())
        for (auto& root : s->_roots)
            walk(root.get());
}

// ---------------------------------------------------------------- routines

RoutineHandle Runtime::StartRoutine(Component* owner, Routine routine)
{
    auto state = std::make_shared<RoutineState>();
    // The state now owns the coroutine frame, so each early exit below must destroy it by hand.
    state->handle = routine.Release();
    if (!state->handle)
        return {};
    if (owner) {
        state->owner = owner->weak_from_this();
        state->hasOwner = true;
        // Refused only when the object is inactive too: a disabled component on an active object
        // may still start routines.
        if (!owner->IsActiveAndEnabled() && !(owner->_object && owner->_object->ActiveInHierarchy())) {
            Log::Error("Routine not started: {} is inactive", owner->_object ? owner->_object->Name() : "?");
            state->handle.destroy();
            return {};
        }
    }
    state->handle.promise().state = state;
    state->waitFrame = _time.frameCount;
    _routines.push_back(state);
    state->running = true;
    // The coroutine is created suspended, so this runs its body up to the first wait, or to its
    // end, before the caller gets the handle.
    state->handle.resume();
    state->running = false;
    // A routine can be stopped from within its own body, which cannot be unwound while it is
    // executing; the request is carried out once it has suspended.
    if (state->stopped && !state->handle.done()) {
        FinishStoppedRoutine(*state);
    } else if (state->handle.done()) {
        state->handle.destroy();
        state->handle = {};
        state->done = true;
    }
    return RoutineHandle(state);
}

void Runtime::StopRoutinesOf(Component* owner)
{
    for (auto& r : _routines) {
        if (r->done || r->stopped || !r->hasOwner)
            continue;
        auto o = r->owner.lock();
        if (o.get() == owner)
            RoutineHandle(r).Stop();
    }
}

void Runtime::ResumeRoutines()
{
    // The count is fixed up front, so routines started by a resumed body wait for the next frame.
    // Copying the shared pointer below matters because such a start can reallocate the vector.
    size_t count = _routines.size();
    for (size_t i = 0; i < count; ++i) {
        auto r = _routines[i];
        if (r->done || r->stopped || !r->handle)
            continue;
        if (r->hasOwner) {
            auto owner = r->owner.lock();
            if (!owner || owner->_destroyed || !owner->_object->ActiveInHierarchy()) {
                RoutineHandle(r).Stop();
                continue;
            }
        }
        // A wait begun in frame 10 is first examined in frame 11, even if its time is already up.
        if (_time.frameCount <= r->waitFrame)
            continue;
        bool ready = false;
        switch (r->wait) {
        case WaitKind::None:
        case WaitKind::NextFrame: ready = true; break;
        // At time scale 0 game time stands still and these waits hold, while real-time waits still
        // end.
        case WaitKind::GameTime: ready = _time.time + kTimeEpsilon >= r->until; break;
        case WaitKind::RealTime: ready = _time.unscaledTime + kTimeEpsilon >= r->until; break;
        case WaitKind::Predicate:
            try {
                ready = !r->predicate || r->predicate();
            } catch (const std::exception& e) {
                Log::Error("Routine wait failed: {}", e.what());
                RoutineHandle(r).Stop();
                continue;
            }
            break;
        }
        if (!ready)
            continue;
        // Cleared before resuming, because the body sets its next wait during resume and clearing
        // afterwards would erase it.
        r->wait = WaitKind::None;
        r->predicate = nullptr;
        r->running = true;
        r->handle.resume();
        r->running = false;
        if (r->stopped && !r->handle.done()) {
            FinishStoppedRoutine(*r);
        } else if (r->handle.done()) {
            r->handle.destroy();
            r->handle = {};
            r->done = true;
        }
    }
    // Removal waits until the loop is over so that the indices stay valid; it also drops routines
    // that ended inside StartRoutine.
    std::erase_if(_routines, [](auto& r) { return r->done; });
}

// ---------------------------------------------------------------- scenes

void Runtime::RegisterScene(const std::string& name, std::function<void(Runtime&)> build)
{
    _sceneBuilders[name] = std::move(build);
}

bool Runtime::LoadScene(const std::string& name)
{
    if (!_sceneBuilders.count(name)) {
        Log::Error("Scene '{}' couldn't be loaded: no scene has that name", name);
        return false;
    }
    if (_inFrame) {
        // Objects of this frame are still in use: switch at the start of the next one.
        auto op = std::make_shared<AsyncOperation>();
        // Starting at 0.9 skips the loading stage, so the next Step can switch straight away. The
        // true returned here means accepted, not yet switched.
        op->progress = 0.9f;
        _loads.push_back({ name, op, _time.frameCount });
        return true;
    }
    SwitchToScene(name);
    return true;
}

std::shared_ptr<AsyncOperation> Runtime::LoadSceneAsync(const std::string& name)
{
    auto op = std::make_shared<AsyncOperation>();
    if (!_sceneBuilders.count(name)) {
        Log::Error("Scene '{}' couldn't be loaded: no scene has that name", name);
        return op;
    }
    _loads.push_back({ name, op, _time.frameCount });
    return op;
}

void Runtime::SwitchToScene(const std::string& name)
{
    if (_activeScene) {
        // A copy, because DestroyNow detaches each root from the scene's own list.
        auto roots = _activeScene->_roots;
        for (auto& r : roots)
            DestroyNow(r.get());
    }
    _activeScene = std::make_unique<Scene>(name);
    BeginConstruction();
    try {
        // Callers have checked the name. If the builder throws a standard exception, the partly
        // built scene stays active and its components are still awakened below.
        _sceneBuilders[name](*this);
    } catch (const std::exception& e) {
        Log::Error("Scene {} failed to build: {}", name, e.what());
    }
    EndConstruction();
}

// ---------------------------------------------------------------- frame

Connection Runtime::AddFrameHook(FramePhase phase, std::function<void()> hook) { return _hooks[phase].Connect(std::move(hook)); }

void Runtime::Step(double realDelta)
{
    if (_quit)
        return;
    // Latched once, so a scale set during a frame cannot give its hooks differing values.
    _time.timeScale = _pendingTimeScale;
    _time.unscaledDeltaTime = realDelta;
    // Only game time is capped: with a maximum of 0.1 and a scale of 0.5, a 2 s hitch gives a
    // deltaTime of 0.05, while unscaledTime moves on by 2.
    _time.deltaTime = std::min(realDelta, _time.maximumDeltaTime) * _time.timeScale;
    _time.unscaledTime += realDelta;
    _time.time += _time.deltaTime;
    ++_time.frameCount;

    // Scene loads: one frame to reach the held-back state, one more after release to switch.
    for (size_t i = 0; i < _loads.size();) {
        auto& l = _loads[i];
        // A load requested in frame 10 gets 0.9 in frame 11 and can switch in frame 12 at the
        // earliest.
        if (_time.frameCount > l.startFrame && l.op->progress < 0.9f)
            l.op->progress = 0.9f;
        else if (l.op->progress >= 0.9f && l.op->allowSceneActivation) {
            // Copied and erased before the switch, because the scene's code may request another
            // load and so change _loads. The operation is marked done only after the new scene is
            // built.
            auto load = l;
            _loads.erase(_loads.begin() + static_cast<long>(i));
            SwitchToScene(load.name);
            load.op->progress = 1.f;
            load.op->isDone = true;
            continue;
        }
        ++i;
    }

    _dispatcher.Drain();
    if (_time.unscaledTime - _freedMemoryReturnedAt >= Allocator::kReturnIntervalSeconds) {
        _freedMemoryReturnedAt = _time.unscaledTime;
        Allocator::ReturnFreedMemory();
    }
    _hooks[FramePhase::BeforeUpdate].EmitGuarded("BeforeUpdate hook");

    // Raw pointers are safe for the whole frame: objects are freed only by the deferred destroys
    // at its end, and scene switches requested during the frame wait for the next one.
    _inFrame = true;
    // The list is fixed for the frame, so components attached later get their Start in the next
    // one. The activity tests are repeated before each hook because an earlier hook may have
    // disabled or destroyed the component.
    auto& comps = _frameComponents;
    comps.clear();
    for (Scene* s : LoadedScenes())
        for (size_t i = 0; i < s->_roots.size(); ++i)
            CollectActive(s->_roots[i].get(), comps);
    // Every Start comes before the first FixedUpdate and Update of the frame.
    for (Component* c : comps)
        if (!c->_started && c->IsActiveAndEnabled()) {
            c->_started = true;
            Guarded("Start", c, [&] { c->Start(); });
        }

    if (_time.timeScale > 0) {
        // Catches up in whole steps and carries the rest over: with a step of 0.02, fixedTime 0.10
        // and time 0.145 it runs at 0.12 and 0.14, leaving 0.005. The cap on deltaTime also limits
        // how many steps a hitch can cause.
        while (_time.fixedTime + _time.fixedDeltaTime <= _time.time + kTimeEpsilon) {
            _time.fixedTime += _time.fixedDeltaTime;
            for (Component* c : comps)
                if (c->_started && c->IsActiveAndEnabled())
                    Guarded("FixedUpdate", c, [&] { c->FixedUpdate(); });
        }
    }

    for (Component* c : comps)
        if (c->_started && c->IsActiveAndEnabled())
            Guarded("Update", c, [&] { c->Update(); });

    // Tweens and routines move before LateUpdate, so those hooks see the frame's final values from
    // both.
    _tweens.Tick(static_cast<float>(_time.deltaTime), static_cast<float>(_time.unscaledDeltaTime));
    ResumeRoutines();

    for (Component* c : comps)
        if (c->_started && c->IsActiveAndEnabled())
            Guarded("LateUpdate", c, [&] { c->LateUpdate(); });
    _inFrame = false;

    _hooks[FramePhase::AfterLateUpdate].EmitGuarded("AfterLateUpdate hook");
    _hooks[FramePhase::Render].EmitGuarded("Render hook");
    RunDestroys();
}

// ---------------------------------------------------------------- life

void Runtime::Pause(bool paused)
{
    _paused = paused;
    std::vector<std::shared_ptr<Component>> comps;
    CollectComponents(comps);
    // Components hear of the pause before the save below, so preferences they set in the hook are
    // written too.
    for (auto& c : comps)
        Guarded("OnApplicationPause", c.get(), [&] { c->OnApplicationPause(paused); });
    if (paused) {
        // The app may be killed while paused: everything saved so far must be on disk now.
        _prefs.Save();
        DurableWriter::Shared().Flush();
    }
}

void Runtime::Quit()
{
    if (_quit)
        return;
    std::vector<std::shared_ptr<Component>> comps;
    CollectComponents(comps);
    for (auto& c : comps)
        Guarded("OnApplicationQuit", c.get(), [&] { c->OnApplicationQuit(); });
    // Set after the notifications, so HasQuit is still false inside them; from here on Step
    // returns at once.
    _quit = true;
    for (Scene* s : LoadedScenes()) {
        auto roots = s->_roots;
        for (auto& r : roots)
            DestroyNow(r.get());
    }
    // The scenes have been torn down by now, so quit hooks cannot count on any scene object.
    // Saving comes last to include preferences set in OnDestroy or in these hooks.
    for (auto& hook : _quitHooks)
        RunGuarded("Quit hook", hook);
    _prefs.Save();
    DurableWriter::Shared().Flush();
}

} // namespace wp
