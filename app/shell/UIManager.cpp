/*
 * Hands out screens and popups by name, from one registry for each kind. OnInit registers the
 * views already listed in the arrays; a name asked for later that has no live entry goes to
 * Create, which builds the view from its template, places it under its layer, initialises it and
 * registers it. Entries hold a weak handle beside the raw pointer, so a destroyed view is skipped
 * and its name can be built again. Getting a view does not show it: that takes a separate OnShow.
 */
#include "app/shell/UIManager.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ViewTemplates.h"

#include <stdexcept>

namespace {
// A name counts as taken only while its view lives; expired entries stay in the list and are
// passed over.
bool Taken(const std::vector<UIManager::Entry>& registry, const std::string& name)
{
    for (auto& e : registry)
        if (e.name == name && !e.alive.expired())
            return true;
    return false;
}

// The view must already be owned by a shared pointer, or the weak handle is empty and the entry
// counts as dead from the start.
UIManager::Entry MakeEntry(const std::string& name, UIBase* view) { return { name, view, view->weak_from_this() }; }
}

// Falls back to searching the runtime's objects when Find() has nothing, and gives null rather
// than creating a manager.
UIManager* UIManager::Existing()
{
    if (UIManager* found = Find())
        return found;
    if (!wp::Runtime::HasCurrent())
        return nullptr;
    return wp::Runtime::Current().FindObjectOfType<UIManager>();
}

void UIManager::OnInit()
{
    _layerRectTfDictCached.clear();
    // The index in the array is the layer's enum value. With any number of containers other than
    // three the map stays empty, and built views go directly under the manager.
    if (!_layerRectTransforms.empty() && _layerRectTransforms.size() == static_cast<size_t>(kUILayerCount))
        for (int i = 0; i < kUILayerCount; ++i)
            _layerRectTfDictCached[static_cast<EUILayer>(i)] = _layerRectTransforms[static_cast<size_t>(i)];

    for (ScreenBase* screen : _arrScreens) {
        if (!screen)
            continue;
        std::string name = screen->GetName();
        if (Taken(_dicScreens, name))
            wp::Log::Info("Invalid screen name {}{}", name, screen->GetObject()->Name());
        else
            _dicScreens.push_back(MakeEntry(name, screen));
    }
    // Runs after all the listed screens are registered, so one screen's OnInit can get another by
    // name without building a copy. A screen refused above as a duplicate is initialised too, and
    // so starts hidden.
    for (ScreenBase* screen : _arrScreens)
        if (screen)
            screen->OnInit(this);

    // Registered only after every screen's OnInit, so a screen cannot count on finding a listed
    // popup from its own OnInit.
    for (PopupBase* popup : _arrPopups) {
        if (!popup)
            continue;
        std::string name = popup->GetName();
        if (!Taken(_dicPopups, name))
            _dicPopups.push_back(MakeEntry(name, popup));
    }
    for (PopupBase* popup : _arrPopups)
        if (popup)
            popup->OnInit(this);
}

wp::Object* UIManager::LayerContainer(EUILayer layer) const
{
    auto it = _layerRectTfDictCached.find(layer);
    return it == _layerRectTfDictCached.end() ? nullptr : it->second;
}

UIBase* UIManager::Lookup(std::vector<Entry>& registry, const std::string& name) const
{
    for (auto& e : registry)
        if (e.name == name && !e.alive.expired())
            return e.view;
    return nullptr;
}

// Null when no view could be built: dynamic_cast passes a null from Create through.
ScreenBase* UIManager::GetScreenNamed(const std::string& name)
{
    if (UIBase* found = Lookup(_dicScreens, name))
        return dynamic_cast<ScreenBase*>(found);
    return dynamic_cast<ScreenBase*>(Create(name, true));
}

ScreenBase* UIManager::ShowHomeScreen()
{
    const std::string name = HomeScreenName;
    ScreenBase* view = GetScreenNamed(name);
    if (!view) {
        wp::Log::Info("Invalid screen {}", name);
        return nullptr;
    }
    // Nothing is hidden here; a caller that wants only the home screen up calls CloseCurrentScreen
    // first.
    view->OnShow();
    return view;
}

PopupBase* UIManager::GetPopupNamed(const std::string& name)
{
    if (UIBase* found = Lookup(_dicPopups, name))
        return dynamic_cast<PopupBase*>(found);
    return dynamic_cast<PopupBase*>(Create(name, false));
}

// Standard exceptions from the factory or the set-up are logged and turned into null, so callers
// check the result instead of catching.
UIBase* UIManager::Create(const std::string& name, bool screen)
{
    wp::Runtime& runtime = GetRuntime();
    try {
        // Joined without a separator, so the root path has to end with its own.
        std::string path = _uiRootPath + name;
        const wp::ViewTemplates::Factory* factory = wp::ViewTemplates::Of(runtime).Find(path);
        if (!factory)
            throw std::runtime_error("No view template at " + path);

        // Built under the manager first: the layer is known only once the view component exists.
        // The creation steps wait until the copy sits under its layer's container.
        wp::Object* copy = nullptr;
        UIBase* view = nullptr;
        // Has to be matched by EndConstruction on every way out, which is why the inner catch ends
        // it before rethrowing.
        runtime.BeginConstruction();
        try {
            copy = (*factory)(GetObject());
            if (copy)
                view = screen ? static_cast<UIBase*>(copy->GetComponent<ScreenBase>()) : static_cast<UIBase*>(copy->GetComponent<PopupBase>());
            // A template without the wanted kind of view is of no use, so its copy is removed
            // rather than left under the manager.
            if (copy && !view)
                runtime.Destroy(copy);
            if (view) {
                wp::Object* container = LayerContainer(view->GetLayer());
                copy->SetParent(container ? container : GetObject());
                copy->GetTransform().localPosition = {};
                copy->GetTransform().localEulerAngles = {};
            }
        } catch (...) {
            runtime.EndConstruction();
            throw;
        }
        // The held-back creation steps can run from here on, with the parent already final.
        runtime.EndConstruction();
        if (!view) {
            wp::Log::Error("{} cannot be found in the templates folder {}", name, _uiRootPath);
            return nullptr;
        }

        // The view is not registered yet, so a request for its name during OnInit builds a second
        // copy; that one registers first and is kept below.
        view->OnInit(this);
        copy->GetTransform().StretchToParent();

        auto& registry = screen ? _dicScreens : _dicPopups;
        if (Taken(registry, name)) {
            // Another copy registered itself meanwhile (from this copy's own set-up): keep the
            // earlier one and hand that out.
            std::string copyName = copy->Name();
            runtime.Destroy(copy);
            if (screen)
                wp::Log::Info("Invalid screen name {}{}", name, copyName);
            else
                wp::Log::Info("Invalid popup name {}{}", name, copyName);
            return Lookup(registry, name);
        }
        copy->SetName(name);
        // Keyed by the requested name, not by GetName(), so a template has to be named like its
        // view's GetName() for listed and built views to share a key.
        registry.push_back(MakeEntry(name, view));
        return view;
    } catch (const std::exception& e) {
        if (screen)
            wp::Log::Error("Error : {}", e.what());
        else
            wp::Log::Error("Error get popup : {}", e.what());
        return nullptr;
    }
}

// Every view in both lists gets OnHide, whether showing or not, so overrides must cope with
// repeated calls.
void UIManager::CloseCurrentScreen()
{
    for (auto& [name, view] : Screens())
        view->OnHide();
    for (auto& [name, view] : Popups())
        view->OnHide();
}

void UIManager::ChangeCanvasCam(bool isOverlay)
{
    // Without an assigned canvas, the one the manager's object sits on is used; with neither, the
    // call does nothing.
    wp::Canvas* canvas = _canvas ? _canvas.Get() : wp::RectTransformUtility::CanvasOf(*GetObject());
    if (canvas)
        canvas->SetRenderMode(isOverlay ? wp::CanvasRenderMode::Overlay : wp::CanvasRenderMode::Camera);
}

// Reaches only the screens in the array, not popups or views built by Create.
void UIManager::OnRelease()
{
    for (ScreenBase* screen : _arrScreens)
        if (screen)
            screen->OnRelease();
}

// Returns a separate list, so a loop over it survives views being registered meanwhile. Its raw
// pointers last only as long as their views.
std::vector<std::pair<std::string, UIBase*>> UIManager::Live(const std::vector<Entry>& registry)
{
    std::vector<std::pair<std::string, UIBase*>> out;
    for (auto& e : registry)
        if (!e.alive.expired())
            out.emplace_back(e.name, e.view);
    return out;
}
