#pragma once
#include "app/call/CallStep.h"
#include "app/data/CallVideoConfigItem.h"
#include "engine/core/Component.h"
#include "engine/ui/UiRef.h"

namespace wp {
class Button;
class CanvasGroup;
class Image;
class Text;
} // namespace wp


// The call has ended: the caller's picture, home and name again with the hang-up sound, and a
// close button that leaves the popup through an interstitial. Closing counts the finished calls
// ("RATE_US"); the third one asks for a rating.
class CallEndedStep : public wp::Component {
public:
    static constexpr const char* RateUsKey = "RATE_US";
    static constexpr int RateUsAfterCalls = 3;

    wp::UiRef<wp::CanvasGroup> _canvasGroup;
    wp::UiRef<wp::Image> _imgAvatar;
    wp::UiRef<wp::Image> _imgBackground;
    wp::UiRef<wp::Text> _txtName;
    wp::UiRef<wp::Button> _btnClose;

    void Init(CallStepHandlers handlers);
    void SetData(const CallVideoConfigItem& record);
    void SetShow(bool isShow);
    void ClickClose();

    bool IsShown() const { return _isShown; }

private:
    void AfterCloseAd();

    bool _isShown { false };
    CallStepHandlers _handlers;
};
