#pragma once
#include "engine/core/Component.h"
#include "engine/core/ServiceAccess.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiRef.h"

namespace wp {
class Button;
class Object;
} // namespace wp

// The collapsible MREC: the mediation MREC opened at the bottom for mrec_collap_life_time
// seconds, then collapsed back to the banner, and opened again every mrec_collap_reload_time
// seconds, with a close button over it (the overlay `_mrecView`), until a screen stops it.
class MRECCollapManager : public wp::Component {
public:
    // The live instance, or null.
    static MRECCollapManager* Find() { return wp::ServiceAccess<MRECCollapManager>::Find(); }
    // The live instance; found in the open scenes or created on first use.
    static MRECCollapManager& Get();

    static constexpr float DefaultLifeTime = 5;
    static constexpr float DefaultReloadTime = 25;
    // Shorter remote values would open and close the MREC every frame.
    static constexpr float MinimumSeconds = 1;

    // Opens the MREC (when one is loaded and show_mrec allows it) and restarts both timers.
    void ShowCollap();
    // Collapses it now; the open-again timer keeps running. Bound to the close button.
    void HideCollap();
    // Shows the banner, hides the overlay, stops both timers.
    void StopReloadCollap();
    // Hides the overlay and the MREC, shows the banner, stops both timers.
    void HideAndStopCollap();

    bool IsOpen() const { return _open; }
    bool IsRunning() const { return _reloadCollapRoutine.IsActive(); }
    wp::Button* CloseButton() const { return _btnClose.Get(); }

    // The overlay's name (for automation paths) and its close button's.
    static constexpr const char* OverlayName = "MRECCollap";

    // The canvas y (reference canvas, y down) where the open MREC with its close button begins:
    // controls below it are covered while it is open.
    static float CoveredTop();

    // The timer values in use: the remote ones, their defaults for 0 or less, at least 1 s.
    static float LifeTime();
    static float ReloadTime();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void BuildOverlay();
    void SetOverlay(bool shown);

    wp::UiRef<wp::Object> _mrecView;
    wp::UiRef<wp::Button> _btnClose;
    bool _open { false };
    wp::ScopedTween _showCollapRoutine;
    wp::ScopedTween _reloadCollapRoutine;
};
