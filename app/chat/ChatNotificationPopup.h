#pragma once
#include "app/shell/PopupBase.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiRef.h"

#include <functional>

class ChatHistoryItem;
class ChatPreviewUIItem;
namespace wp {
class Button;
class Object;
} // namespace wp

// The incoming-chat note over other screens: its panel stands in view for 2 s, then slides up
// out of view in 1 s. A tap leaves whatever mode is running, hides what is on screen and runs the
// opener's openList (the chat list shows itself). Touches outside the panel go through to the
// screen below.
class ChatNotificationPopup : public PopupBase {
public:
    wp::UiRef<ChatPreviewUIItem> _chatReviewItem;
    wp::UiRef<wp::Button> _clickButton;
    wp::UiRef<wp::Object> _chatRect;

    ChatNotificationPopup* SetData(const ChatHistoryItem& data, std::function<void()> openList = {});
    void OnInit(UIManager* uiManager) override;
    void OnShow() override;
    void OnClick();

private:
    void OpenChatList();
    wp::ScopedTween _slide;
    std::function<void()> _openList;
};
