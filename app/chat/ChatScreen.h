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
class RecycledList;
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
    // Rows are built only near the list's viewport and reused as it scrolls; each shows the
    // record it is named after ("_cellItem (k)" shows record k).
    wp::UiRef<wp::RecycledList> _rows;
    // Raw: every row view made so far (shown or kept for reuse), cloned under this view's own
    // list; they go only with it.
    std::vector<ChatPreviewUIItem*> _chatList;
    wp::UiRef<wp::CanvasGroup> _goMainContent;
    wp::UiRef<wp::CanvasGroup> _goSubContent;
    wp::UiRef<wp::Object> _tfHandTutorial;
    wp::UiRef<SingleChatContent> _singleChatContent;
    wp::UiRef<wp::InputField> _inputSearch;
    // Raw: the native slot views made so far (the list reuses them like its rows); they go only
    // with this view.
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
    // The row showing record k (built for it if the list had not built it), or null when the
    // list does not show the record.
    ChatPreviewUIItem* RowOf(size_t record);

private:
    // An entry of the list: a record's row, or a native slot.
    struct Entry {
        bool slot { false };
        size_t index { 0 };
    };
    wp::Object* NewRow(wp::Object* content);
    wp::Object* NewSlot(wp::Object* content);
    // The entries as the list shows them: the records in _order that the search keeps, with the
    // native slots after every third record of _order (rows move to the top when a message comes
    // in), at most MaxNativeSlots.
    void Arrange();
    std::vector<ChatHistoryItem>* History();

    // Record indices, first shown first.
    std::vector<size_t> _order;
    std::vector<Entry> _entries;
    std::string _search;
    bool _nativeShown { true };

    wp::ScopedTween _sendRandomChatTimer;
    bool _isFirstShow { true };
};
