#pragma once
#include "app/data/ZezIzaVideoConfigItem.h"
#include "app/shell/AnimatedPopup.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiRef.h"

#include <functional>

namespace wp {
class Button;
class Image;
class Runtime;
class Text;
} // namespace wp

// Asked when the feed's next or previous lands on a locked video: skip past the locked ones, or
// unlock this one and play it. Close leaves things as they are. Each button plays the click and a
// light haptic first; skip and watch run their action, then the popup hides (and forgets both).
class UnlockVideoPopup : public AnimatedPopup {
public:
    static constexpr float kMoveDuration = 0.35f;

    wp::UiRef<wp::Image> _imgThumbnail;
    wp::UiRef<wp::Text> _txtVideoName;
    wp::UiRef<wp::Button> _btnClose;
    wp::UiRef<wp::Button> _btnSkip;
    wp::UiRef<wp::Button> _btnWatchAds;
    wp::UiEvent<> _skipAction;
    wp::UiEvent<> _adsAction;

    UnlockVideoPopup() { _moveDuration = kMoveDuration; }

    void SetVideoData(const ZezIzaVideoConfigItem& record);
    // Replaces both actions; a missing one leaves its event empty.
    void SetCallback(std::function<void()> skipCallback, std::function<void()> watchAdsCallback);

    void OnInit(UIManager* uiManager) override;
    void OnHide() override;

    void ClickClose();
    void ClickSkip();
    void ClickWatchAds();

    // The view's template, registered under "Prefabs/UnlockVideoPopup".
    static wp::Object* Build(wp::Object* parent);
    static void Register(wp::Runtime& runtime);

private:
    wp::Connection _skipConnection;
    wp::Connection _adsConnection;
};
