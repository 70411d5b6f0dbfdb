/*
 * Turns queued touches, keys, typed text and wheel turns into calls on the widgets that handle
 * them. Public input calls append to the queue; ProcessQueued drains it in arrival order and
 * Handle sends each entry on. A touch lives in the pointer map from HandleDown to HandleUp, and
 * its press and drag targets are chosen at the down, so later moves keep going to the same objects
 * wherever the finger is. Keyboard input skips the pointer map and goes to the focused field.
 */
#include "engine/ui/InputRouter.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiCast.h"

namespace wp {

namespace {
    // Disabled or inactive handlers do not count, so a search passes over them and goes on to the
    // parent.
    template <typename I>
    bool Handles(const Object& o)
    {
        for (auto& c : o.Components())
            if (UiCast<I>(c.get()) && c->IsActiveAndEnabled())
                return true;
        return false;
    }

    // The first object from `from` up to the root with an active handler of kind I.
    template <typename I>
    Object* FindHandler(Object* from)
    {
        for (Object* o = from; o; o = o->Parent())
            if (Handles<I>(*o))
                return o;
        return nullptr;
    }

    // Runs f on every active handler of kind I on the object. A failing handler is logged; the
    // touch goes on.
    template <typename I, typename F>
    bool Execute(Object* o, F&& f)
    {
        if (!o)
            return false;
        // The loop runs over its own list, so a handler that adds or removes components does not
        // disturb it.
        auto comps = o->Components();
        bool any = false;
        for (auto& c : comps) {
            auto* h = UiCast<I>(c.get());
            if (!h || !c->IsActiveAndEnabled())
                continue;
            // Set before the call, so a handler that throws still counts as having taken the event
            // and ExecuteHierarchy does not go on to the parent.
            any = true;
            try {
                f(*h);
            } catch (const std::exception& e) {
                Log::Error("Touch handler of {} failed: {}", o->Name(), e.what());
            }
        }
        return any;
    }

    // Bubbles an event: runs the handlers of the nearest object that has some and returns that
    // object, or null when no ancestor does.
    template <typename I, typename F>
    Object* ExecuteHierarchy(Object* from, F&& f)
    {
        for (Object* o = from; o; o = o->Parent())
            if (Execute<I>(o, f))
                return o;
        return nullptr;
    }

    // Looks only downwards: ReceivesTouches has already checked the ancestors, so ActiveSelf is
    // enough here. A group that lets touches through rules out its whole subtree, which is why it
    // is tested before the graphics.
    bool SubtreeTouchable(const Object& o)
    {
        if (!o.ActiveSelf())
            return false;
        for (auto& c : o.Components())
            if (auto* g = UiCast<CanvasGroup>(c.get()); g && g->Enabled() && !g->BlocksRaycasts())
                return false;
        for (auto& c : o.Components())
            if (auto* g = UiCast<Graphic>(c.get()); g && g->Enabled() && g->RaycastTarget())
                return true;
        for (auto& child : o.Children())
            if (SubtreeTouchable(*child))
                return true;
        return false;
    }
}

// ---------------------------------------------------------------- queue

void InputRouter::TouchDown(int id, Vec2 p) { _queue.push_back({ Queued::Down, id, p, {}, KeyCode::Enter, 0 }); }
// Slots that a kind does not use hold fillers; Handle reads the key only for KeyPress, so the
// Enter here has no effect.
void InputRouter::TouchMove(int id, Vec2 p) { _queue.push_back({ Queued::Move, id, p, {}, KeyCode::Enter, 0 }); }
void InputRouter::TouchUp(int id, Vec2 p) { _queue.push_back({ Queued::Up, id, p, {}, KeyCode::Enter, 0 }); }
void InputRouter::TouchCancel(int id) { _queue.push_back({ Queued::Cancel, id, {}, {}, KeyCode::Enter, 0 }); }
void InputRouter::TypeText(const std::string& utf8) { _queue.push_back({ Queued::Type, 0, {}, utf8, KeyCode::Enter, 0 }); }
void InputRouter::ComposeText(const std::string& utf8) { _queue.push_back({ Queued::Compose, 0, {}, utf8, KeyCode::Enter, 0 }); }
void InputRouter::Key(KeyCode key) { _queue.push_back({ Queued::KeyPress, 0, {}, {}, key, 0 }); }
void InputRouter::Wheel(Vec2 p, float amount) { _queue.push_back({ Queued::WheelScroll, 0, p, {}, KeyCode::Enter, amount }); }

void InputRouter::ProcessQueued()
{
    // Handlers may queue more input (rare); that waits for the next frame.
    auto queue = std::move(_queue);
    _queue.clear();
    for (auto& q : queue) {
        // A failing listener (a field's value-changed, an any-touch listener) is logged; the
        // frame goes on.
        try {
            Handle(q);
        } catch (const std::exception& e) {
            Log::Error("Input handling failed: {}", e.what());
        }
    }
}

void InputRouter::Handle(const Queued& q)
{
    switch (q.kind) {
    case Queued::Down: HandleDown(q.pointerId, q.point); break;
    case Queued::Move: HandleMove(q.pointerId, q.point); break;
    case Queued::Up: HandleUp(q.pointerId, q.point, Release::Lifted); break;
    case Queued::Cancel: {
        // A cancel carries no point, so the release happens at the touch's last known position.
        auto it = _pointers.find(q.pointerId);
        if (it != _pointers.end())
            HandleUp(q.pointerId, it->second.data.position, Release::Cancelled);
        break;
    }
    case Queued::Type:
        if (auto* f = Focused())
            f->TypeText(q.text);
        break;
    case Queued::Compose:
        if (auto* f = Focused())
            f->SetComposition(q.text);
        break;
    case Queued::KeyPress:
        // While a field has the focus, Escape ends its edit and onBackKey does not run.
        if (auto* f = Focused()) {
            if (q.key == KeyCode::Backspace)
                f->Backspace();
            else if (q.key == KeyCode::Enter)
                f->Submit();
            else
                f->DeactivateInputField();
        } else if (q.key == KeyCode::Escape) {
            onBackKey.Invoke();
        }
        break;
    case Queued::WheelScroll: HandleWheel(q.point, q.amount); break;
    }
}

// ---------------------------------------------------------------- queries

Object* InputRouter::Raycast(Vec2 p) const { return _ui.Raycast(p); }

Object* InputRouter::PressTargetAt(Vec2 p) const
{
    Object* hit = Raycast(p);
    if (!hit)
        return nullptr;
    // Same preference as HandleDown: a press handler further up wins over a click handler nearer
    // the hit element.
    if (Object* o = FindHandler<IPointerDownHandler>(hit))
        return o;
    if (Object* o = FindHandler<IPointerClickHandler>(hit))
        return o;
    return hit;
}

bool InputRouter::ReceivesTouches(const Object& object)
{
    if (!object.ActiveInHierarchy() || !RectTransformUtility::RootCanvasOf(object))
        return false;
    if (!RectTransformUtility::GroupsBlockRaycasts(object))
        return false;
    return SubtreeTouchable(object);
}

void InputRouter::SetFocus(InputField* field)
{
    InputField* old = _focused.Get();
    if (old == field)
        return;
    // Stored before the fields are told, so code run by the deactivation already sees the new
    // focus.
    _focused = field;
    if (old)
        old->DeactivateInputField();
    if (field)
        field->ActivateInputField();
}

// ---------------------------------------------------------------- handling

void InputRouter::HandleDown(int id, Vec2 p)
{
    // A second down with the same id first closes the old press without a click. This comes before
    // the multi-touch test, or the stale entry would block the new press.
    if (_pointers.count(id))
        HandleUp(id, _pointers[id].data.position, Release::Cancelled);
    // The ignored finger gets no entry, so its later moves and release do nothing either.
    if (!_ui.GetRuntime().MultiTouch() && !_pointers.empty())
        return;
    Object* hit = Raycast(p);
    Pointer ptr;
    ptr.data.pointerId = id;
    ptr.data.position = p;
    ptr.data.pressPosition = p;
    ptr.data.hit = hit;
    ptr.hit = hit;

    // Touching anything but the focused field ends its edit.
    if (InputField* f = Focused()) {
        // Searching upwards lets a touch on a child of the field, such as its text, keep the edit
        // going.
        Object* selected = FindHandler<Selectable>(hit);
        if (selected != f->GetObject())
            SetFocus(nullptr);
    }

    Object* press = ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(ptr.data); });
    if (!press)
        press = FindHandler<IPointerClickHandler>(hit);
    ptr.press = press;
    ptr.data.pressed = press;
    Object* drag = FindHandler<IDragHandler>(hit);
    ptr.drag = drag;
    // Handlers get the touch's own event data, so turning off useDragThreshold here still holds
    // when HandleMove tests it.
    if (drag)
        Execute<IInitializePotentialDragHandler>(drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(ptr.data); });

    Object* taker = press ? press : hit;
    _lastPressPath = taker ? taker->Path() : std::string();
    // Stored before the listeners run, so one that throws does not lose the touch.
    _pointers[id] = std::move(ptr);
    onAnyTouchDown.Invoke(p);
}

void InputRouter::Refresh(Pointer& ptr)
{
    ptr.data.hit = ptr.hit.Get();
    ptr.data.pressed = ptr.press.Get();
}

void InputRouter::HandleMove(int id, Vec2 p)
{
    auto it = _pointers.find(id);
    if (it == _pointers.end())
        return;
    Pointer& ptr = it->second;
    Refresh(ptr);
    // Must come before position is overwritten: from (10, 10) to (13, 14) gives (3, 4).
    ptr.data.delta = p - ptr.data.position;
    ptr.data.position = p;
    Object* drag = ptr.drag.Get();
    if (!drag)
        return;
    if (!ptr.data.dragging) {
        // Measured from the press point, not the last move. With the threshold at 20, a press at
        // (100, 100) moved to (112, 116) is exactly 20 away and starts the drag.
        bool far = (p - ptr.data.pressPosition).Length() >= _dragThreshold;
        if (!ptr.data.useDragThreshold || far) {
            Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(ptr.data); });
            ptr.data.dragging = true;
            // A drag taken by another element (a list under a button) cancels the press.
            Object* press = ptr.press.Get();
            if (press && press != drag) {
                Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(ptr.data); });
                ptr.data.eligibleForClick = false;
                // Cleared so that HandleUp does not send a second OnPointerUp.
                ptr.press = nullptr;
                ptr.data.pressed = nullptr;
            }
        }
    }
    if (ptr.data.dragging)
        Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(ptr.data); });
}

void InputRouter::HandleUp(int id, Vec2 p, Release reason)
{
    auto it = _pointers.find(id);
    if (it == _pointers.end())
        return;
    Pointer ptr = std::move(it->second);
    // Removed before any handler runs, so TouchCount and IsTouching already report the finger as
    // gone.
    _pointers.erase(it);
    Refresh(ptr);
    ptr.data.delta = p - ptr.data.position;
    ptr.data.position = p;
    Object* press = ptr.press.Get();
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(ptr.data); });
    if (reason == Release::Lifted && press && ptr.data.eligibleForClick) {
        Object* hitUp = Raycast(p);
        ptr.data.hit = hitUp;
        // Press and release may hit different children, as long as both lead up to the same click
        // handler.
        if (FindHandler<IPointerClickHandler>(hitUp) == press)
            Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(ptr.data); });
    }
    // Runs for cancelled touches too, so a begun drag gets its end, after the release and any
    // click.
    if (ptr.data.dragging)
        if (Object* drag = ptr.drag.Get())
            Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(ptr.data); });
}

void InputRouter::HandleWheel(Vec2 p, float amount)
{
    // The innermost active scroll view takes the wheel; outer ones do not move.
    for (Object* o = Raycast(p); o; o = o->Parent())
        if (auto* s = UiComponent<ScrollRect>(*o); s && s->IsActiveAndEnabled()) {
            s->Scroll(amount);
            return;
        }
}

} // namespace wp
