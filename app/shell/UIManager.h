#pragma once
#include "app/shell/EUILayer.h"
#include "app/shell/PopupBase.h"
#include "app/shell/ScreenBase.h"
#include "engine/core/Log.h"
#include "engine/core/TypeName.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRef.h"
#include "framework/MonoSingleton.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wp {
class Canvas;
class Object;
}

// The registry of views, keyed by the view's full class name. Finds a view by its class,
// creating it from its stored template ("Prefabs/" + the name) under its layer's container when
// it is not registered yet, and shows or hides it through the view's own operations. It keeps
// no stack and no notion of a current screen: a view that hands over hides itself and asks for
// the next one. Registered views live for the whole run.
class UIManager : public MonoSingleton<UIManager> {
public:
    // ---- settings of the home scene (set before the manager's creation step runs)
    void SetScreens(std::vector<ScreenBase*> screens) { _arrScreens = std::move(screens); }
    void SetPopups(std::vector<PopupBase*> popups) { _arrPopups = std::move(popups); }
    // One container per layer, in the order of the EUILayer values.
    void SetLayerContainers(std::vector<wp::Object*> containers) { _layerRectTransforms = std::move(containers); }
    void SetCanvas(wp::Canvas* canvas) { _canvas = canvas; }

    template <typename T>
    T* GetScreen() { return dynamic_cast<T*>(GetScreenNamed(wp::TypeName<T>())); }
    template <typename T>
    T* ShowScreen()
    {
        T* view = GetScreen<T>();
        if (!view) {
            wp::Log::Info("Invalid screen {}", wp::TypeName<T>());
            return nullptr;
        }
        view->OnShow();
        return view;
    }
    template <typename T>
    T* HideScreen()
    {
        T* view = GetScreen<T>();
        if (!view) {
            wp::Log::Info("Invalid screen {}", wp::TypeName<T>());
            return nullptr;
        }
        view->OnHide();
        return view;
    }

    template <typename T>
    T* GetPopup() { return dynamic_cast<T*>(GetPopupNamed(wp::TypeName<T>())); }
    template <typename T>
    T* ShowPopup()
    {
        T* view = GetPopup<T>();
        if (!view) {
            wp::Log::Info("Invalid popup {}", wp::TypeName<T>());
            return nullptr;
        }
        view->OnShow();
        return view;
    }
    template <typename T>
    T* HidePopup()
    {
        T* view = GetPopup<T>();
        if (!view) {
            wp::Log::Info("Invalid popup {}", wp::TypeName<T>());
            return nullptr;
        }
        view->OnHide();
        return view;
    }

    // Lookup with creation by registry name (what the templates above call).
    ScreenBase* GetScreenNamed(const std::string& name);
    // The home screen, shown: it sits above the modes that come back to it, so they reach it by
    // its registry name rather than by its class.
    // The home screen sits above the modes, so they reach it by its registry name.
    static constexpr const char* HomeScreenName = "HomeScreen";
    ScreenBase* ShowHomeScreen();
    PopupBase* GetPopupNamed(const std::string& name);

    // Runs OnHide on every registered screen, then every registered popup, in registry order,
    // shown or not.
    void CloseCurrentScreen();
    // true: the canvas is drawn over everything; false: through the UI camera.
    void ChangeCanvasCam(bool isOverlay);
    // Runs OnRelease on every scene-placed screen.
    void OnRelease();

    // ---- the registry, for the automation `views` command and tests
    struct Entry {
        std::string name;
        UIBase* view { nullptr };
        std::weak_ptr<wp::Component> alive;
    };
    std::vector<std::pair<std::string, UIBase*>> Screens() const { return Live(_dicScreens); }
    std::vector<std::pair<std::string, UIBase*>> Popups() const { return Live(_dicPopups); }
    // The container of a layer, or null when the layer list was not complete.
    wp::Object* LayerContainer(EUILayer layer) const;
    const std::string& UIRootPath() const { return _uiRootPath; }

    // The manager when one exists (never creates a temporary one).
    static UIManager* Existing();

protected:
    // Replaces the generic creation step: builds the registry from the scene-placed views and
    // hides them all, before any other component of the scene runs its first frame.
    void Awake() override { OnInit(); }
    void OnInit();

private:
    UIBase* Lookup(std::vector<Entry>& registry, const std::string& name) const;
    UIBase* Create(const std::string& name, bool screen);
    static std::vector<std::pair<std::string, UIBase*>> Live(const std::vector<Entry>& registry);

    // Raw: the home scene's own views and layer containers, set before the creation step.
    std::vector<ScreenBase*> _arrScreens;
    std::vector<PopupBase*> _arrPopups;
    std::vector<wp::Object*> _layerRectTransforms;
    wp::UiRef<wp::Canvas> _canvas;
    // Registry order is insertion order (CloseCurrentScreen walks it).
    std::vector<Entry> _dicScreens;
    std::vector<Entry> _dicPopups;
    std::map<EUILayer, wp::Object*> _layerRectTfDictCached;
    std::string _uiRootPath { "Prefabs/" };
};
