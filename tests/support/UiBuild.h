#pragma once
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <string>

namespace wp::test {

// Small builders for UI trees in tests.

inline Object* MakeCanvas(Runtime& rt, const std::string& name = "Canvas")
{
    Object* o = rt.CreateObject(name);
    o->AddComponent<Canvas>();
    return o;
}

// Places an element by its rectangle in the parent, given from the parent's top-left corner with
// y down (what a canvas rectangle reads when the parent fills the canvas).
inline void PlaceTopLeft(Object* o, Rect r)
{
    Transform& t = o->GetTransform();
    t.anchorMin = t.anchorMax = { 0, 1 };
    t.pivot = { 0, 1 };
    t.anchoredPosition = { r.x, -r.y };
    t.sizeDelta = { r.w, r.h };
}

inline Object* MakeRect(Runtime& rt, Object* parent, const std::string& name, Rect r)
{
    Object* o = rt.CreateObject(name, parent);
    PlaceTopLeft(o, r);
    return o;
}

inline Object* MakeStretched(Runtime& rt, Object* parent, const std::string& name)
{
    Object* o = rt.CreateObject(name, parent);
    o->GetTransform().StretchToParent();
    return o;
}

inline Image* MakeImage(Runtime& rt, Object* parent, const std::string& name, Rect r)
{
    return MakeRect(rt, parent, name, r)->AddComponent<Image>();
}

// A button with its own image; clicks count into *clicks when given.
inline Button* MakeButton(Runtime& rt, Object* parent, const std::string& name, Rect r, int* clicks = nullptr)
{
    Object* o = MakeRect(rt, parent, name, r);
    o->AddComponent<Image>();
    auto* b = o->AddComponent<Button>();
    if (clicks)
        b->Own(b->onClick.AddListener([clicks] { ++*clicks; }));
    return b;
}

} // namespace wp::test
