#include "app/shell/BackKey.h"

#include "app/shell/UIManager.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiSystem.h"

#include <array>
#include <string_view>

namespace {

// The names the views give their back and close buttons, the close first: a view with both
// (a popup over its own screen part) is closed before anything goes back.
constexpr std::array<std::string_view, 6> kButtonNames { "_btnClose", "_closeButton", "_closeBtn", "Close", "_btnBack",
    "_backButton" };

// What a tap could press: a faded control that still takes touches counts (a call's hang-up
// button while its controls have faded out), a step or view hidden through its group does not.
bool Usable(const wp::Object& object, const wp::Button& button)
{
    return object.ActiveInHierarchy() && button.IsActiveAndEnabled() && button.IsInteractable()
        && wp::RectTransformUtility::GroupsBlockRaycasts(object) && wp::RectTransformUtility::GroupsAllowInteraction(object);
}

// The one drawn last: a screen's inner page (a conversation, a playing video) lies over its list.
wp::Button* FindNamed(wp::Object* object, std::string_view name)
{
    if (!object->ActiveInHierarchy())
        return nullptr;
    const auto& children = object->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* button = FindNamed(it->get(), name))
            return button;
    if (object->Name() == name)
        if (auto* button = object->GetComponent<wp::Button>(); button && Usable(*object, *button))
            return button;
    return nullptr;
}

UIBase* ViewOf(wp::Object* object)
{
    for (wp::Object* o = object; o; o = o->Parent())
        if (auto* view = o->GetComponent<UIBase>())
            return view;
    return nullptr;
}

wp::Object* RootOf(wp::Object* object)
{
    while (object->Parent())
        object = object->Parent();
    return object;
}

bool CoversTheScreen(const wp::Object& object)
{
    const wp::Rect r = wp::RectTransformUtility::CanvasRect(object);
    return r.x <= 1 && r.y <= 1 && r.x + r.w >= 1079 && r.y + r.h >= 1919;
}

// The last shown view drawn in a layer: later siblings are on top.
wp::Object* TopShowingIn(wp::Object* layer)
{
    if (!layer)
        return nullptr;
    const auto& children = layer->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* view = (*it)->GetComponent<UIBase>(); view && view->IsShowing() && (*it)->ActiveInHierarchy())
            return it->get();
    return nullptr;
}

} // namespace

void BackKey::OnEnable()
{
    _key = wp::UiSystem::Install(GetRuntime()).Input().onBackKey.AddListener([this] { GoBack(); });
}

void BackKey::OnDisable() { _key.Disconnect(); }

wp::Object* BackKey::TopView() const
{
    UIManager* manager = UIManager::Existing();
    wp::UiSystem& ui = wp::UiSystem::Install(GetRuntime());
    const wp::Vec2 middle { 540, 960 };
    if (wp::Object* hit = ui.Input().Raycast(middle)) {
        if (UIBase* view = ViewOf(hit)) {
            // A popup that covers the middle, or the screen itself when no popup shows.
            if (dynamic_cast<PopupBase*>(view) || !manager || !TopShowingIn(manager->LayerContainer(EUILayer::Popup)))
                return view->GetObject();
        } else if (auto* canvas = wp::RectTransformUtility::RootCanvasOf(*hit);
                   canvas && canvas->RenderMode() == wp::CanvasRenderMode::Overlay && canvas->SortingOrder() > 0
                   && CoversTheScreen(*hit)) {
            // A full-screen ad or native view over the interface (an ad box in the middle of a
            // popup is part of what that popup shows, not a view of its own).
            return RootOf(hit);
        }
    }
    if (!manager)
        return nullptr;
    if (wp::Object* popup = TopShowingIn(manager->LayerContainer(EUILayer::Popup)))
        return popup;
    return TopShowingIn(manager->LayerContainer(EUILayer::Screen));
}

wp::Button* BackKey::BackButtonOf(wp::Object* view)
{
    if (!view)
        return nullptr;
    for (std::string_view name : kButtonNames)
        if (wp::Button* button = FindNamed(view, name))
            return button;
    return nullptr;
}

wp::Button* BackKey::GoBack()
{
    for (const auto& blocked : _blockers)
        if (blocked && blocked())
            return nullptr;
    wp::Object* view = TopView();
    wp::Button* button = BackButtonOf(view);
    if (!button)
        return nullptr;
    wp::Log::Debug("Back key: {}", button->GetObject()->Path());
    button->Press();
    return button;
}
