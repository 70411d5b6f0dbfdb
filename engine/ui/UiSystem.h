#pragma once
#include "engine/core/Connection.h"
#include "engine/core/Math.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiHitIndex.h"
#include "engine/ui/UiRef.h"

#include <memory>
#include <vector>

namespace wp {

class Canvas;
class Component;
class InputRouter;
class LayoutController;
class Object;
class Runtime;
class ScrollRect;

// The UI of one runtime: canvas scaling to the screen, the draw list, the layout pass (after
// LateUpdate every frame) and the input router (whose queued touches are handled at the start of
// each frame, before Update). Installed once per runtime; Install also provides the InputRouter
// and the UiSystem itself as runtime services.
class UiSystem {
public:
    // The runtime's UI system, installed on first use.
    static UiSystem& Install(Runtime& runtime);
    // Null when none was installed.
    static UiSystem* Find(Runtime& runtime);

    explicit UiSystem(Runtime& runtime);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    Runtime& GetRuntime() const { return _runtime; }
    InputRouter& Input() { return *_input; }

    // ---- scaling: the reference canvas fits into the screen with one uniform scale, centred.
    void SetScreenSize(int widthPixels, int heightPixels);
    Vec2 ScreenSize() const { return _screen; }
    float ScaleFactor() const; // screen pixels per canvas unit
    Vec2 CanvasToScreen(Vec2 canvasPoint) const;
    Vec2 ScreenToCanvas(Vec2 screenPoint) const;
    Rect CanvasToScreen(Rect canvasRect) const;

    // ---- drawing
    // Root canvases in drawing order.
    std::vector<Canvas*> RootCanvases() const;
    void BuildDrawList(UiDrawList& out) const;
    UiDrawList BuildDrawList() const
    {
        UiDrawList list;
        BuildDrawList(list);
        return list;
    }
    // The top-most raycast-target graphic's object under a canvas point, or null: what the draw
    // list would give, walked front to back and stopping at the first hit. Answered from the
    // hit index, which rebuilds a canvas's part when something in it changed.
    Object* Raycast(Vec2 canvasPoint) const;
    const UiHitIndex& HitIndex() const { return _hits; }

    // ---- layout
    // Runs the layout pass now for every controller (normally at the end of each frame).
    void ForceLayout();
    // Runs it for the controllers in root's subtree only.
    void ForceRebuildLayoutImmediate(Object& root);
    // The graphic the last drawn frame found covering the whole output opaquely (null: none),
    // with its canvas rectangle and alpha then. While it stays so, the frame's layout pass leaves
    // out what it covers (what is drawn before it and is not one of its parents): views under an
    // opaque full-screen view are neither drawn nor laid out. Once it moves, fades or goes, the
    // pass lays them out again before the frame that shows them is drawn.
    void SetCover(Object* cover, Rect rect, float alpha);
    struct LayoutCounts {
        int laidOut { 0 }; // controllers the last frame's pass ran
        int covered { 0 }; // controllers it left out under the cover
    };
    LayoutCounts LastLayout() const { return _lastLayout; }

    // ---- registration (components call these from OnEnable / OnDisable)
    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);
    void Register(LayoutController* controller);
    void Unregister(LayoutController* controller);
    void Register(ScrollRect* scroll);
    void Unregister(ScrollRect* scroll);
    uint64_t NextEnableOrder() { return ++_enableCounter; }

private:
    void OnAfterLateUpdate();
    void RunLayout(Object* root, bool leaveOutCovered = false);
    // The subtrees drawn before the cover, while the cover still covers as it was drawn.
    std::vector<const Object*> CoveredSubtrees() const;

    Runtime& _runtime;
    std::shared_ptr<InputRouter> _input;
    Connection _inputHook;
    Connection _layoutHook;
    Vec2 _screen { 1080, 1920 };
    std::vector<std::weak_ptr<Component>> _canvases;
    std::vector<std::weak_ptr<Component>> _controllers;
    std::vector<std::weak_ptr<Component>> _scrolls;
    uint64_t _enableCounter { 0 };
    mutable UiHitIndex _hits; // a cache: raycasts are questions
    uint64_t _changesAtFrameEnd { 0 };
    uint64_t _changesPrepared { UINT64_MAX }; // the count at the last preparation
    UiRef<Object> _cover;
    Rect _coverRect {};
    float _coverAlpha { 0 };
    LayoutCounts _lastLayout {};
};

} // namespace wp
