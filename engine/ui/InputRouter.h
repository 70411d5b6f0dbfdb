#pragma once
#include "engine/core/Math.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiRef.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wp {

class InputField;
class Object;
class UiSystem;

enum class KeyCode { Backspace, Enter, Escape };

// Routes touches to widgets. A touch goes to the top-most element under it that receives
// touches: a raycast-target graphic, in draw order (later siblings and later canvases on top),
// inside every RectMask above it, and not under a canvas group with blocksRaycasts off (those
// subtrees are skipped, so the touch reaches what lies behind). A non-interactable group still
// takes the touch; its controls just do not react. A graphic of alpha 0 takes it like any other.
//
// The backend calls TouchDown / TouchMove / TouchUp (canvas coordinates: convert window pixels
// with UiSystem::ScreenToCanvas), TypeText and Key from its event loop; the events are queued and
// handled at the start of the next frame, before Update. With the runtime's multi-touch off, a
// second finger is ignored while one is down.
class InputRouter {
public:
    explicit InputRouter(UiSystem& ui) : _ui(ui) { }

    void TouchDown(int pointerId, Vec2 canvasPoint);
    void TouchMove(int pointerId, Vec2 canvasPoint);
    void TouchUp(int pointerId, Vec2 canvasPoint);
    // The window lost the touch (focus change): the press ends without a click.
    void TouchCancel(int pointerId);
    // Text typed on the keyboard (UTF-8), for the focused text input.
    void TypeText(const std::string& utf8);
    // Text an input method is still composing (UTF-8; empty when the composition ends), shown in
    // the focused field until it is committed through TypeText.
    void ComposeText(const std::string& utf8);
    void Key(KeyCode key);
    // Mouse wheel over a scroll view: positive scrolls up.
    void Wheel(Vec2 canvasPoint, float amount);

    // Handles the queued events now (the runtime does it each frame).
    void ProcessQueued();

    // ---- what lies where
    // The element a touch at this point would land on (the graphic's object), or null.
    Object* Raycast(Vec2 canvasPoint) const;
    // The element that would take a tap there: the nearest object from the hit element upwards
    // that handles presses or clicks, else the hit element itself; null when nothing is hit.
    Object* PressTargetAt(Vec2 canvasPoint) const;
    // Whether this object (or something under it) can receive touches at all.
    static bool ReceivesTouches(const Object& object);

    // ---- state
    // Path (Object::Path) of the element that took the last press, empty when the last press hit
    // nothing; nullopt before any press.
    const std::optional<std::string>& LastPressPath() const { return _lastPressPath; }
    void ForgetLastPress() { _lastPressPath.reset(); }
    int TouchCount() const { return static_cast<int>(_pointers.size()); }
    bool IsTouching(int pointerId) const { return _pointers.count(pointerId) > 0; }
    InputField* Focused() const { return _focused.Get(); }
    void SetFocus(InputField* field);

    // Every touch that goes down, wherever it lands (auto-hiding controls restart on it).
    UiEvent<Vec2> onAnyTouchDown;
    // Escape (or a phone's back key) while no text input has the focus: the app goes back.
    UiEvent<> onBackKey;

    float DragThreshold() const { return _dragThreshold; }
    void SetDragThreshold(float canvasUnits) { _dragThreshold = canvasUnits; }

private:
    struct Queued {
        enum Kind { Down, Move, Up, Cancel, Type, Compose, KeyPress, WheelScroll } kind;
        int pointerId { 0 };
        Vec2 point {};
        std::string text;
        KeyCode key { KeyCode::Enter };
        float amount { 0 };
    };
    struct Pointer {
        PointerEventData data;
        UiRef<Object> press;
        UiRef<Object> drag;
        UiRef<Object> hit;
    };
    void Handle(const Queued& q);
    void HandleDown(int id, Vec2 p);
    void HandleMove(int id, Vec2 p);
    // A lifted finger may click what it pressed; a cancelled touch (lost, or replaced by a new
    // press of the same pointer) only releases.
    enum class Release { Lifted, Cancelled };
    void HandleUp(int id, Vec2 p, Release reason);
    void HandleWheel(Vec2 p, float amount);
    void Refresh(Pointer& ptr);

    UiSystem& _ui;
    std::vector<Queued> _queue;
    std::map<int, Pointer> _pointers;
    UiRef<InputField> _focused;
    std::optional<std::string> _lastPressPath;
    float _dragThreshold { 20 };
};

} // namespace wp
