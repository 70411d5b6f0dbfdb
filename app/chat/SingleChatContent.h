#pragma once
#include "app/data/ChatHistoryItem.h"
#include "engine/core/Component.h"
#include "engine/core/Tween.h"
#include "engine/ui/Template.h"
#include "engine/ui/UiRef.h"

#include <functional>
#include <set>
#include <utility>
#include <string>
#include <vector>

class ChatBoxUIItem;
class ChatDataConfigItem;
class CallVideoConfigItem;
class SingleCallPopup;
class UserData;
namespace wp {
class Button;
class ContentSizeFitter;
class Image;
class InputField;
class Object;
class ScrollRect;
class Text;
} // namespace wp

// The conversation half of the chat screen: the stored history as bubbles, ten suggested lines
// (and more), free text, and the call buttons. The conversation is scripted: a suggestion is a
// pair of the user's line and the character's answer, in the user's language; free text is
// answered "respond of " + the text. Every message is stored in the user's history at once.
class SingleChatContent : public wp::Component {
public:
    wp::UiRef<wp::Button> _btnBack;
    wp::UiRef<wp::Button> _btnCall;
    wp::UiRef<wp::Button> _btnCallAds;
    wp::UiRef<wp::Button> _btnSendCustomChat;
    wp::UiRef<wp::Image> _imgAvatar;
    wp::UiRef<wp::Text> _txtName;
    wp::Template _middleChatBox;
    wp::Template _leftChatBox;
    wp::Template _rightChatBox;
    wp::UiRef<wp::Object> _chatContainer;
    wp::UiRef<wp::Object> _selectionContainer;
    // Raw: bubble pools this view clones under its own containers; they go only with it.
    std::vector<ChatBoxUIItem*> _userChat;
    std::vector<ChatBoxUIItem*> _botChat;
    std::vector<ChatBoxUIItem*> _selectionChat;
    wp::UiRef<wp::Button> _btnMoreSuggestion;
    wp::UiRef<wp::ContentSizeFitter> _historyFilter;
    wp::UiRef<wp::ContentSizeFitter> _selectionFilter;
    wp::UiRef<wp::ScrollRect> _historyScroll;
    wp::UiRef<wp::InputField> _inputCustomChat;

    static constexpr float kTypingDelay = 0.5f;
    static constexpr float kSuggestionAnswerDelay = 1.5f;
    static constexpr float kFreeTextAnswerDelay = 1.0f;

    // What the conversation tells the chat list (its parent gives these, replacing earlier ones).
    struct Handlers {
        // An answer was stored while the conversation was closed: the list shows it.
        std::function<void()> historyChanged;
        // Back from the conversation: the list is shown again and its timer goes on.
        std::function<void()> closed;
    };
    void Init(Handlers handlers) { _handlers = std::move(handlers); }
    const ChatHistoryItem& Data() const { return _cachedData; }
    bool IsOpen() const { return _isOpen; }

    void SetChatData(const ChatHistoryItem& data);
    void Load10Suggestion();
    void CheckCanCallOrNot(int characterIndex);
    void ClickBack();
    void ClickCall();
    void ClickCallAds();
    void ClickMoreSuggestion();
    void ClickSendCustomChat();
    void ClickSuggestChat(ChatBoxUIItem* chat);
    void SendCustomChat(const std::string& typed);
    void HandleClickCallCharacter(CallVideoConfigItem* data);
    void CheckVideoFile(SingleCallPopup* popup, CallVideoConfigItem* data);
    // Re-layout and scroll to the bottom.
    void Refresh();
    void CheckCanSendCustomChatOrNot(const std::string& input);

protected:
    void Awake() override;

private:
    Handlers _handlers {};
    enum class Pool { User, Bot, Selection };
    ChatBoxUIItem* Take(Pool pool);
    // The user's line: stored in the record and shown as the last bubble.
    void ShowUserLine(const std::string& message);
    // With every suggestion used, the more-suggestions button comes back.
    void OfferMoreWhenNoSuggestionIsLeft();
    void ShowLast(ChatBoxUIItem* bubble);
    // The user's live record of the open character, or null.
    ChatHistoryItem* LiveRecord();
    // Stores a message of the character that was open when it was asked for; shows it only when
    // that character is still the open one (a closed conversation shows it as unread).
    void DeliverAnswer(int characterIndex, ChatBoxUIItem* bubble, const std::string& answer, bool playSound);
    void ClearField();
    void AnyChangeSaved();
    const ChatDataConfigItem* Character(int characterIndex) const;
    CallVideoConfigItem* CallRecord(int characterIndex) const;
    UserData* User() const;
    std::string TypingText();
    void StartCallAfterPermission(CallVideoConfigItem* data, bool realCamera);

    ChatHistoryItem _cachedData {};
    bool _isOpen { false };
    // Bubbles promised to an answer that has not arrived yet: out of the free pool.
    std::set<ChatBoxUIItem*> _reserved;
    // The answers to the tapped suggestions still on their way, oldest first: each one comes,
    // a second tap does not replace the first one's.
    std::vector<wp::ScopedTween> _responeChatTweens;
    wp::ScopedTween _refreshTimer;
    wp::ScopedTween _scroll;
    std::vector<wp::ScopedTween> _pending;
};
