#pragma once
#include "engine/core/Component.h"
#include "engine/core/DateTime.h"
#include "engine/core/EventLog.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Object.h"
#include "engine/core/Paths.h"
#include "engine/core/Preferences.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/core/Signal.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wp {

class Component;

// Points in the frame where engine layers hook in (input routing, layout, drawing).
enum class FramePhase { BeforeUpdate, AfterLateUpdate, Render };

// The runtime: objects and their lifecycle, scenes, clocks, routines, tweens and the shared
// services. One instance drives the app; tests create their own.
//
// Frame order: dispatcher drain -> BeforeUpdate hooks -> fixed steps -> Start/Update -> tweens ->
// routines -> LateUpdate -> AfterLateUpdate hooks -> Render hooks -> deferred destroys.
class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime of this process (the most recently created one that still lives).
    static Runtime& Current();
    static bool HasCurrent();

    // ---- frames and time
    // Runs one frame whose real duration is realDelta seconds.
    void Step(double realDelta);
    const Time& GetTime() const { return _time; }
    // Takes effect from the next frame.
    void SetTimeScale(float scale) { _pendingTimeScale = scale; }
    float TimeScale() const { return _pendingTimeScale; }
    void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }
    int TargetFrameRate() const { return _targetFrameRate; }
    void SetVSync(bool on) { _vsync = on; }
    bool VSync() const { return _vsync; }
    void SetMultiTouch(bool on) { _multiTouch = on; }
    bool MultiTouch() const { return _multiTouch; }

    // Local wall clock: the start time plus real time since start.
    void SetWallClockStart(DateTime start) { _wallStart = start; }
    DateTime Now() const;

    // ---- objects
    // New active object in the active scene (or under parent).
    Object* CreateObject(std::string name, Object* parent = nullptr);
    // Builds a hierarchy with build(parent); the creation steps of all its components run after
    // the whole hierarchy exists, like an instantiated template.
    Object* Instantiate(const std::function<Object*(Object* parent)>& build, Object* parent = nullptr);
    // Deferred to the end of the frame; OnDisable runs now.
    void Destroy(Object* object);
    void DontDestroyOnLoad(Object* object);

    // First active and enabled component of type T in the loaded scenes.
    template <typename T>
    T* FindObjectOfType() const
    {
        for (Scene* s : LoadedScenes())
            for (auto& root : s->Roots())
                if (auto* t = FindIn<T>(root.get()))
                    return t;
        return nullptr;
    }
    std::vector<Scene*> LoadedScenes() const;
    // How many times this runtime's objects were marked as changed or had a transform taken for
    // writing (Object::SubtreeChanged): unchanged over a frame means nothing moved in it.
    uint64_t ObjectChanges() const { return _objectChanges; }

    // Defers creation steps until the outermost End (scene build, template instantiation).
    void BeginConstruction() { ++_constructionDepth; }
    void EndConstruction();

    // ---- scenes
    void RegisterScene(const std::string& name, std::function<void(Runtime&)> build);
    // Replaces the active scene at once (objects marked to survive stay).
    bool LoadScene(const std::string& name);
    // Background load with held-back activation. Unknown names log an error and return an
    // operation that never progresses.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    Scene* ActiveScene() const { return _activeScene.get(); }

    // ---- life
    void Pause(bool paused);
    bool IsPaused() const { return _paused; }
    // Quit notifications, then OnDisable and OnDestroy of everything, then quit hooks.
    void Quit();
    bool HasQuit() const { return _quit; }
    void RequestQuit() { _quitRequested = true; }
    bool QuitRequested() const { return _quitRequested; }

    // The hook runs every frame at its phase, guarded, until the returned connection goes. A hook
    // added from inside a hook first runs in the next frame; one removed there does not run again.
    Connection AddFrameHook(FramePhase phase, std::function<void()> hook);
    // Runs after the components' quit notifications (preferences are saved by the runtime itself).
    void AddQuitHook(std::function<void()> hook) { _quitHooks.push_back(std::move(hook)); }

    // ---- shared services
    TweenManager& Tweens() { return _tweens; }
    MainThreadDispatcher& Dispatcher() { return _dispatcher; }
    Random& Rng() { return _random; }
    EventLog& Events() { return _events; }
    Preferences& Prefs() { return _prefs; }
    Paths& GetPaths() { return _paths; }
    Services& GetServices() { return _services; }

    // ---- used by Component and Object
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void StopRoutinesOf(Component* owner);
    void OnAttached(Component* component);
    void OnHierarchyActiveChanged(Object* object, bool active);

private:
    template <typename T>
    static T* FindIn(Object* o)
    {
        if (!o->ActiveInHierarchy())
            return nullptr;
        for (auto& c : o->Components())
            if (auto* t = dynamic_cast<T*>(c.get()))
                if (c->Enabled())
                    return t;
        for (auto& child : o->Children())
            if (auto* t = FindIn<T>(child.get()))
                return t;
        return nullptr;
    }

    void Awaken(Component* c);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void CollectComponents(std::vector<std::shared_ptr<Component>>& out) const;
    static void CollectActive(Object* o, std::vector<Component*>& out);
    void ResumeRoutines();
    void RunDestroys();
    void SwitchToScene(const std::string& name);
    void DestroyNow(Object* object);

    Time _time {};
    double _freedMemoryReturnedAt { 0 };
    float _pendingTimeScale { 1 };
    int _targetFrameRate { 60 };
    bool _vsync { true };
    bool _multiTouch { true };
    DateTime _wallStart { 2026, 1, 1 };
    bool _paused { false };
    bool _quit { false };
    bool _quitRequested { false };
    int _constructionDepth { 0 };
    bool _inFrame { false };
    std::vector<Component*> _frameComponents;
    std::vector<std::weak_ptr<Component>> _pendingAwake;
    std::vector<std::weak_ptr<Object>> _pendingDestroy;
    std::vector<std::shared_ptr<RoutineState>> _routines;
    std::map<FramePhase, Signal<>> _hooks;
    std::vector<std::function<void()>> _quitHooks;
    std::map<std::string, std::function<void(Runtime&)>> _sceneBuilders;
    std::unique_ptr<Scene> _activeScene;
    std::unique_ptr<Scene> _keepAliveScene;
    struct PendingLoad {
        std::string name;
        std::shared_ptr<AsyncOperation> op;
        int64_t startFrame;
    };
    std::vector<PendingLoad> _loads;
    TweenManager _tweens;
    MainThreadDispatcher _dispatcher;
    Random _random;
    EventLog _events;
    Preferences _prefs;
    Paths _paths;
    Services _services;
    Runtime* _previous { nullptr };
    friend class Object; // counts into _objectChanges
    uint64_t _objectChanges { 0 };
};

} // namespace wp
