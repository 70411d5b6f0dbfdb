#pragma once
#include "app/shell/EUILayer.h"
#include "engine/core/Component.h"
#include "engine/ui/UiRef.h"

#include <string>

namespace wp {
class CanvasGroup;
}
class UIManager;

// Base of every view. A view is a component on its own object; showing and hiding only switch
// its canvas group (FrameWorkUtility::SetActive), so a hidden view keeps running its per-frame
// work and timers. Subclasses override the life-cycle operations and, as a rule, call the base
// inside their own.
class UIBase : public wp::Component {
public:
    // One-time setup after registration: takes the canvas group of the view's object (adding one
    // when the template has none), remembers the manager and starts hidden.
    virtual void OnInit(UIManager* uiManager);
    virtual void OnShow();
    virtual void OnHide();
    virtual void OnRelease() { }
    // Nothing calls it; each view has its own back button.
    virtual bool OnBack() { return false; }
    // The registry name: the full name of the view's class, namespace included
    // ("MusicPlayerSpace.MusicPlayerScreen").
    virtual std::string GetName() const;
    virtual EUILayer GetLayer() const { return _uiLayer; }

    bool IsShowing() const { return _isShowing; }
    wp::CanvasGroup* GetCanvasGroup() const { return _canvasGroup; }
    UIManager* GetUIManager() const { return _uiManager; }
    // Layer of a view that derives from UIBase directly (screens and popups ignore it).
    void SetUILayer(EUILayer layer) { _uiLayer = layer; }

protected:
    bool _isShowing { false };
    // Raw: on the view's own object, so it lives exactly as long as the view.
    wp::CanvasGroup* _canvasGroup { nullptr };
    // Raw: the UI manager builds every view it initialises under its own object, so it outlives
    // them; a UiRef here would make this base, below the manager, include it.
    UIManager* _uiManager { nullptr };
    EUILayer _uiLayer { EUILayer::Screen };
};
