#include "app/chat/ChatNotificationPopup.h"

#include "app/ads/AdsManager.h"
#include "app/chat/ChatPreviewUIItem.h"
#include "app/shell/FrameWorkUtility.h"
#include "app/shell/ModeControl.h"
#include "app/shell/UIManager.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiTweens.h"

ChatNotificationPopup* ChatNotificationPopup::SetData(const ChatHistoryItem& data, std::function<void()> openList)
{
    _openList = std::move(openList);
    if (_chatReviewItem)
        _chatReviewItem->SetData(&data);
    return this;
}

void ChatNotificationPopup::OnInit(UIManager* uiManager)
{
    PopupBase::OnInit(uiManager);
    if (auto* button = _clickButton.Get()) {
        button->onClick.RemoveAllListeners();
        Own(button->onClick.AddListener([this] { OnClick(); }));
    }
}

void ChatNotificationPopup::OnShow()
{
    // Stays "showing" after the panel has slid away, so only the panel takes touches.
    if (_canvasGroup) {
        _canvasGroup->SetAlpha(1);
        _canvasGroup->SetBlocksRaycasts(true);
        _canvasGroup->SetInteractable(true);
    }
    _isShowing = true;
    wp::Object* rect = _chatRect.Get();
    if (!rect)
        return;
    // An earlier slide must end before the position is reset, or it would go on moving the panel.
    _slide.Kill();
    rect->GetTransform().anchoredPosition.y = -15;
    auto tween = wp::DOAnchorPosY(rect, 200, 1);
    // The panel rests at -15 for 2 s, then takes 1 s to reach 200, so it is gone 3 s after
    // showing.
    tween.SetDelay(2);
    _slide = tween;
}

void ChatNotificationPopup::OnClick()
{
    if (auto* ads = AdsManager::Find())
        ads->HideMRECs();
    auto open = WhileAlive([this] { OpenChatList(); });
    if (auto* ads = AdsManager::Find())
        ads->ShowAdUnit(open, "click_chat_popup");
    else
        open();
}

void ChatNotificationPopup::OpenChatList()
{
    // Leave the running mode properly: a playing sound or an AR session must not go on under
    // the chat list, and only what is on screen is hidden (a feed clip stops with its screen).
    if (auto* modes = ModeControl::Find())
        modes->LeaveRunningMode();
    if (!_uiManager)
        return;
    for (auto& [name, view] : _uiManager->Screens())
        if (view && view->IsShowing())
            view->OnHide();
    for (auto& [name, view] : _uiManager->Popups())
        if (view && view->IsShowing() && view->GetLayer() != EUILayer::AlwaysOnTop)
            view->OnHide();
    if (_openList)
        _openList();
}
