#pragma once
#include "app/shell/ScreenBase.h"
#include "engine/core/Tween.h"
#include "engine/ui/Template.h"
#include "engine/ui/UiRef.h"

#include <string>
#include <vector>

class ChatHistoryItem;
class ChatPreviewUIItem;
class SingleChatContent;
namespace wp {
class Button;
class CanvasGroup;
class InputField;
class Object;
} // namespace wp

// The chat list: one row per conversation (avatar, name, unread mark, time of the last message),
// a search field, and every 15 seconds a scripted message from a random character, which lifts its
// row to the top, plays the message sound, blinks the torch and, when the list is not on screen,
// slides a notification in. Its other half is the conversation view (SingleChatContent).
class ChatScreen : public ScreenBase {
public:
    static constexpr float TIME_SEND_NEW_CHAT = 15;

    wp::UiRef<wp::Button> _btnBack;
    wp::UiRef<wp::Button> _btnSetting;
    wp::Template _cellItem;
    wp::UiRef<wp::Object> _listContainer;
    // Raw: rows this view clones under its own list; they go only with it or its next rebuild.
    std::vector<ChatPreviewUIItem*> _chatList;
    wp::UiRef<wp::CanvasGroup> _goMainContent;
    wp::UiRef<wp::CanvasGroup> _goSubContent;
    wp::UiRef<wp::Object> _tfHandTutorial;
    wp::UiRef<SingleChatContent> _singleChatContent;
    wp::UiRef<wp::InputField> _inputSearch;
    // Raw: ad slots this view clones under its own list; they go only with it.
    std::vector<wp::Object*> nativeAdsList;
    // The native ad slot: one after every NativeSlotEvery rows, at most MaxNativeSlots.
    wp::Template _nativeItem;
    static constexpr size_t NativeSlotEvery = 3;
    static constexpr size_t MaxNativeSlots = 3;
    // Where the first-visit hand sits from the centre of the row it points at (y up).
    static constexpr wp::Vec2 kHandOffset { -380, -95 };

    void OnInit(UIManager* uiManager) override;
    void OnShow() override;

    void LoadChat();
    void TimerSendNewChat();
    void StopSendNewChat();
    void SendNewRandomChat();
    void ShowTutorialAtFirstElement();
    void FindCharacterByParameter(const std::string& input);
    void ClickBack();
    void ClickSetting();
    void OnChatClick(ChatPreviewUIItem* chatItem);
    void ShowMainChat();
    void ShowSingleChat();
    void ShowNative(bool isShow);

    bool IsTimerRunning() const { return _sendRandomChatTimer.IsActive(); }

private:
    ChatPreviewUIItem* NewRow();
    // Puts the native slots after every third row of the list as it is shown now (rows move to
    // the top when a message comes in), making the ones a longer list needs.
    void PlaceNativeSlots();
    std::vector<ChatHistoryItem>* History();

    wp::ScopedTween _sendRandomChatTimer;
    bool _isFirstShow { true };
};
