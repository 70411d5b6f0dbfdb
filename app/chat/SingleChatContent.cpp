/*
 * Runs one conversation at a time: SetChatData fills it from a history record, and a tapped
 * suggestion or a typed line then adds the user's bubble, saves it and schedules a typing mark and
 * an answer. Bubbles come from three pools and are reused by hiding them, so a bubble promised to
 * a later answer is listed in _reserved until it is delivered. Answers arrive by timer, when the
 * conversation may be closed or another one open, so they carry the character's index and compare
 * it first. Refresh follows changes of content to redo the layout and scroll to the newest line.
 * The call buttons lead through an ad or the camera permission to the call popup.
 */
#include "app/chat/SingleChatContent.h"

#include "app/ads/AdsManager.h"
#include "app/ads/MRECCollapManager.h"
#include "app/call/FlashManager.h"
#include "app/call/NoPermissionPopup.h"
#include "app/call/PermissionManager.h"
#include "app/call/CallStarter.h"
#include "app/call/SingleCallPopup.h"
#include "app/chat/ChatBoxUIItem.h"
#include "app/data/CallVideoConfigSO.h"
#include "app/data/ChatConfigSO.h"
#include "app/data/ChatDataConfigSO.h"
#include "app/data/DataManager.h"
#include "app/data/UserData.h"
#include "app/shell/ClickFeedback.h"
#include "app/shell/FrameWorkUtility.h"
#include "app/shell/ModeControl.h"
#include "app/shell/UIManager.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Utf8.h"
#include "engine/platform/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "framework/AudioManager.h"


namespace {

LanguageEnum Language(UserData* user) { return user ? user->UserSaveData().LanguageType : LanguageEnum::English; }

} // namespace

// Falls back to English when there is no localization service, when the translation is empty, or
// when Translate hands back the key itself, which stands for a missing entry.
std::string SingleChatContent::TypingText()
{
    auto* localization = GetRuntime().GetServices().Find<wp::Localization>();
    std::string text = localization ? localization->Translate("chat_typing") : std::string();
    return text.empty() || text == "chat_typing" ? "Typing..." : text;
}

// Connects the widgets, so the reference fields must be filled before this runs. A button that is
// missing is skipped; the others have earlier listeners removed, so one click runs one handler.
void SingleChatContent::Awake()
{
    using Handler = void (SingleChatContent::*)();
    for (auto [button, handler] : { std::pair<wp::Button*, Handler> { _btnBack.Get(), &SingleChatContent::ClickBack },
             std::pair<wp::Button*, Handler> { _btnCall.Get(), &SingleChatContent::ClickCall },
             std::pair<wp::Button*, Handler> { _btnCallAds.Get(), &SingleChatContent::ClickCallAds },
             std::pair<wp::Button*, Handler> { _btnMoreSuggestion.Get(), &SingleChatContent::ClickMoreSuggestion },
             std::pair<wp::Button*, Handler> { _btnSendCustomChat.Get(), &SingleChatContent::ClickSendCustomChat } }) {
        if (!button)
            continue;
        button->onClick.RemoveAllListeners();
        Own(button->onClick.AddListener([this, handler = handler] { (this->*handler)(); }));
    }
    if (auto* input = _inputCustomChat.Get()) {
        Own(input->onValueChanged.AddListener([this](const std::string& text) { CheckCanSendCustomChatOrNot(text); }));
        // Enter sends, as in any messenger.
        Own(input->onSubmit.AddListener([this](const std::string&) {
            if (_btnSendCustomChat && _btnSendCustomChat->IsInteractable())
                ClickSendCustomChat();
        }));
    }
    // The field starts empty and has reported no change yet, so the send button is switched off by
    // hand.
    CheckCanSendCustomChatOrNot("");
}

UserData* SingleChatContent::User() const
{
    auto* data = DataManager::Find();
    return data ? data->GetData<UserData>() : nullptr;
}

const ChatDataConfigItem* SingleChatContent::Character(int characterIndex) const
{
    auto* data = DataManager::Find();
    auto* table = data ? data->GetConfig<ChatDataConfigSO>() : nullptr;
    return table ? table->GetData(characterIndex) : nullptr;
}

// Two lookups: the character's index gives its chat record, whose CallIndex then selects the call.
// Returns null when the character is unknown, has a negative CallIndex (no call), or a table is
// not available.
CallVideoConfigItem* SingleChatContent::CallRecord(int characterIndex) const
{
    const auto* character = Character(characterIndex);
    auto* data = DataManager::Find();
    auto* calls = data ? data->GetConfig<CallVideoConfigSO>() : nullptr;
    if (!character || character->CallIndex < 0 || !calls)
        return nullptr;
    return calls->GetData(character->CallIndex);
}

// Returns a hidden bubble of the pool, cloning a new one when none is free. It stays free until it
// is shown or put in _reserved, so a caller must do one of the two before the next Take from that
// pool, or both calls get the same bubble.
ChatBoxUIItem* SingleChatContent::Take(Pool pool)
{
    auto& list = pool == Pool::User ? _userChat : pool == Pool::Bot ? _botChat : _selectionChat;
    for (auto* bubble : list)
        if (!bubble->GetObject()->ActiveSelf() && !_reserved.count(bubble))
            return bubble;
    wp::Template& source = pool == Pool::User ? _rightChatBox : pool == Pool::Bot ? _leftChatBox : _middleChatBox;
    wp::Object* parent = pool == Pool::Selection ? _selectionContainer.Get() : _chatContainer.Get();
    wp::Object* clone = source.Clone(GetRuntime(), parent);
    auto* bubble = clone->GetComponent<ChatBoxUIItem>();
    clone->SetActive(false);
    list.push_back(bubble);
    // Connected once, when the clone is made; a reused bubble keeps this listener, so it must not
    // be added again on reuse.
    if (pool == Pool::Selection && bubble->_button)
        Own(bubble->_button->onClick.AddListener([this, bubble] { ClickSuggestChat(bubble); }));
    return bubble;
}

void SingleChatContent::ShowLast(ChatBoxUIItem* bubble)
{
    // A reused bubble still has its old place among its siblings, and the list lays them out in
    // that order. Moving it to the end puts the line below the earlier ones.
    bubble->GetObject()->SetAsLastSibling();
}

// _cachedData is a copy, so new messages have to go into the saved record found here. The pointer
// leads into the ChatHistory vector: use it at once and do not keep it, as adding or removing
// records can invalidate it.
ChatHistoryItem* SingleChatContent::LiveRecord()
{
    auto* user = User();
    if (!user)
        return nullptr;
    for (auto& item : user->UserSaveData().ChatHistory)
        if (item.CharacterIndex == _cachedData.CharacterIndex)
            return &item;
    return nullptr;
}

void SingleChatContent::AnyChangeSaved()
{
    if (auto* user = User())
        user->SaveData();
}

// Opens a conversation. Answers waiting for tapped suggestions are cancelled and all bubbles
// hidden before the history is laid out, so Take can reuse the bubbles of the previous
// conversation.
void SingleChatContent::SetChatData(const ChatHistoryItem& data)
{
    _cachedData = data;
    _isOpen = true;
    if (const auto* character = Character(data.CharacterIndex)) {
        if (auto* avatar = _imgAvatar.Get())
            avatar->SetSprite(character->Avatar);
        if (auto* name = _txtName.Get())
            name->SetText(character->CharacterName);
    }
    _responeChatTweens.clear();
    _reserved.clear();
    for (auto* list : { &_userChat, &_botChat, &_selectionChat })
        for (auto* bubble : *list)
            bubble->GetObject()->SetActive(false);
    for (size_t k = 0; k < data.LatestChatContent.size(); ++k) {
        // IsUser runs parallel to the messages. If it is shorter, the lines without a flag count
        // as the character's: with five messages and three flags, the last two appear on the left.
        bool isUser = k < data.IsUser.size() && data.IsUser[k];
        ChatBoxUIItem* bubble = Take(isUser ? Pool::User : Pool::Bot);
        ShowLast(bubble);
        bubble->ShowWithMessage(data.LatestChatContent[k], {}, false);
    }
    Load10Suggestion();
    CheckCanCallOrNot(data.CharacterIndex);
    ClearField();
    Refresh();
    if (auto* back = _btnBack.Get())
        back->GetObject()->SetActive(true);
}

// Replaces the suggestions with up to ten random lines of the character. Each bubble carries the
// user's line as its message and the matching reply as its respond, which ClickSuggestChat reads
// back. Without lines the shelf stays empty and the button for more stays hidden.
void SingleChatContent::Load10Suggestion()
{
    for (auto* bubble : _selectionChat)
        bubble->GetObject()->SetActive(false);
    const auto* character = Character(_cachedData.CharacterIndex);
    if (character && character->ChatConfig) {
        const LanguageEnum language = Language(User());
        auto lines = FrameWorkUtility::PickRandom(character->ChatConfig->GetAllChatData(), 10);
        for (auto& line : lines) {
            // Suggestions need no ShowLast: all were hidden above, so Take hands them out in pool
            // order, which is also the order in which they were added to the container.
            ChatBoxUIItem* bubble = Take(Pool::Selection);
            bubble->ShowWithMessage(line.GetLocalize(language, true), {}, false);
            bubble->SetRespond(line.GetLocalize(language, false));
        }
    } else {
        wp::Log::Error("Chat character {} has no lines: no suggestions", _cachedData.CharacterIndex);
    }
    if (auto* more = _btnMoreSuggestion.Get())
        more->GetObject()->SetActive(false);
}

// Chooses between the two call buttons. No call record: neither. A record that is not locked: the
// plain button. A locked one: the plain button if this user has unlocked it, otherwise the ad
// button, which is also the choice when there is no user data.
void SingleChatContent::CheckCanCallOrNot(int characterIndex)
{
    auto show = [this](bool call, bool ads) {
        if (auto* b = _btnCall.Get())
            b->GetObject()->SetActive(call);
        if (auto* b = _btnCallAds.Get())
            b->GetObject()->SetActive(ads);
    };
    const auto* character = Character(characterIndex);
    CallVideoConfigItem* record = CallRecord(characterIndex);
    if (!character || !record) {
        show(false, false);
        return;
    }
    if (!record->IsLock) {
        show(true, false);
        return;
    }
    auto* user = User();
    const bool unlocked = user && user->IsCallCharacterUnlocked(character->CallIndex);
    show(unlocked, !unlocked);
}

// Stores the line, then shows it. If the character has no saved record the bubble still appears,
// but nothing is written.
void SingleChatContent::ShowUserLine(const std::string& message)
{
    if (auto* record = LiveRecord()) {
        record->AddNewMessage(message, false, true);
        AnyChangeSaved();
    }
    ChatBoxUIItem* mine = Take(Pool::User);
    ShowLast(mine);
    mine->ShowWithMessage(message, {}, true);
}

// Judges by which suggestion bubbles are active, so a tapped one must be hidden before this is
// called; otherwise the last suggestion would still count and the button would not appear.
void SingleChatContent::OfferMoreWhenNoSuggestionIsLeft()
{
    bool anySuggestion = false;
    for (auto* bubble : _selectionChat)
        anySuggestion = anySuggestion || bubble->GetObject()->ActiveSelf();
    if (!anySuggestion)
        if (auto* more = _btnMoreSuggestion.Get())
            more->GetObject()->SetActive(true);
}

void SingleChatContent::ClickSuggestChat(ChatBoxUIItem* chat)
{
    if (!chat || !_isOpen)
        return;
    if (auto* audio = AudioManager::Find())
        audio->PlaySound(ESound::send_message);
    // Copied out because the bubble is hidden below and may be refilled with another suggestion
    // before the delayed answer needs the text.
    const std::string message = chat->Message();
    const std::string respond = chat->Respond();
    ShowUserLine(message);
    Refresh();
    chat->GetObject()->SetActive(false);
    OfferMoreWhenNoSuggestionIsLeft();

    ChatBoxUIItem* answer = Take(Pool::Bot);
    // The bubble stays hidden until the typing mark, so without the reservation a second quick
    // message would be given the same bubble for its own answer.
    _reserved.insert(answer);
    if (respond.empty()) {
        _reserved.erase(answer);
        return;
    }
    const int character = _cachedData.CharacterIndex;
    // Drops the handles of timers that have finished; otherwise the vector would grow with each
    // message.
    std::erase_if(_pending, [](const wp::ScopedTween& t) { return !t.IsActive(); });
    _pending.push_back(After(kTypingDelay, [this, character, answer] {
        // The user may have gone back or opened another character during the delay; the typing
        // mark belongs only to the conversation in which the line was sent.
        if (!_isOpen || _cachedData.CharacterIndex != character)
            return;
        ShowLast(answer);
        answer->ShowTyping(TypingText());
        Refresh();
    }, wp::Clock::Real));
    std::erase_if(_responeChatTweens, [](const wp::ScopedTween& t) { return !t.IsActive(); });
    // Kept apart from _pending because ClickBack and SetChatData clear this list, which cancels
    // the answer. The typing timer needs no such cancelling, as it checks the conversation itself.
    _responeChatTweens.push_back(After(kSuggestionAnswerDelay,
        [this, character, answer, respond] { DeliverAnswer(character, answer, respond, /*playSound=*/true); }, wp::Clock::Real));
}

// Ends the wait for an answer. In the conversation it belongs to, the bubble shows it and it is
// stored as seen; otherwise it is only stored, as unseen. The record is looked up by the index
// passed in, not through LiveRecord, because _cachedData may describe another character by now.
void SingleChatContent::DeliverAnswer(int characterIndex, ChatBoxUIItem* bubble, const std::string& answer, bool playSound)
{
    _reserved.erase(bubble);
    const bool open = _isOpen && _cachedData.CharacterIndex == characterIndex;
    ChatHistoryItem* record = nullptr;
    if (auto* user = User())
        for (auto& item : user->UserSaveData().ChatHistory)
            if (item.CharacterIndex == characterIndex)
                record = &item;
    if (open) {
        // An answer whose "Typing..." shows already takes that place, so two quick messages
        // get their answers in the order they were sent.
        if (!bubble->GetObject()->ActiveSelf())
            ShowLast(bubble);
        // Refresh is passed on as the bubble's callback, so the layout can be redone after the
        // bubble has changed its content.
        bubble->ShowWithMessage(answer, WhileAlive([this] { Refresh(); }), true);
        if (playSound)
            if (auto* audio = AudioManager::Find())
                audio->PlaySound(ESound::message);
    } else {
        // The bubble was promised to a conversation that is closed now: free it again.
        bubble->GetObject()->SetActive(false);
    }
    if (record) {
        record->AddNewMessage(answer, /*seen=*/open, false);
        AnyChangeSaved();
        // An open conversation gets a torch flash of half a second. Otherwise the owner is told
        // that the history changed, after the save, so it reads the new message.
        if (open) {
            FlashManager::Get().Flash(0.5f);
        } else if (_handlers.historyChanged) {
            _handlers.historyChanged();
        }
    }
}

void SingleChatContent::ClickSendCustomChat()
{
    if (auto* input = _inputCustomChat.Get())
        SendCustomChat(input->GetText());
}

void SingleChatContent::SendCustomChat(const std::string& typed)
{
    // A copy: the text may be the field's own, which is emptied below.
    const std::string message = typed;
    // Blank text is refused, but the message itself is not trimmed: " hi " is sent and stored with
    // its spaces.
    if (!_isOpen || wp::TrimWhitespace(message).empty())
        return;
    ShowUserLine(message);
    ClearField();
    Refresh();
    OfferMoreWhenNoSuggestionIsLeft();

    ChatBoxUIItem* answer = Take(Pool::Bot);
    _reserved.insert(answer);
    const int character = _cachedData.CharacterIndex;
    std::erase_if(_pending, [](const wp::ScopedTween& t) { return !t.IsActive(); });
    _pending.push_back(After(kTypingDelay, [this, character, answer] {
        if (_isOpen && _cachedData.CharacterIndex == character)
            answer->ShowTyping(TypingText());
    }, wp::Clock::Real));
    // Held in _pending, which closing the conversation does not clear. The answer to a typed line
    // therefore still arrives after ClickBack and is stored as unseen. For "hi" it reads "respond
    // of hi".
    _pending.push_back(After(kFreeTextAnswerDelay,
        [this, character, answer, message] { DeliverAnswer(character, answer, "respond of " + message, /*playSound=*/false); },
        wp::Clock::Real));
}

void SingleChatContent::CheckCanSendCustomChatOrNot(const std::string& input)
{
    // Spaces alone leave the button off. The Enter handler in Awake asks for the same state, so
    // both ways of sending follow this one rule.
    if (auto* send = _btnSendCustomChat.Get())
        send->SetInteractable(!wp::TrimWhitespace(input).empty());
}

void SingleChatContent::ClearField()
{
    // Setting the text this way does not raise onValueChanged, so the send button has to be
    // updated separately below.
    if (auto* input = _inputCustomChat.Get())
        input->SetTextWithoutNotify("");
    CheckCanSendCustomChatOrNot("");
}

void SingleChatContent::Refresh()
{
    if (auto* f = _historyFilter.Get())
        f->SetEnabled(false);
    if (auto* f = _selectionFilter.Get())
        f->SetEnabled(false);
    _refreshTimer = After(0.05f, [this] {
        if (auto* f = _historyFilter.Get())
            f->SetEnabled(true);
        if (auto* f = _selectionFilter.Get())
            f->SetEnabled(true);
        // Rebuilt at once, before the scroll begins: the normalized position depends on the
        // content's height, and an outdated height would lead to the wrong place.
        auto* ui = wp::UiSystem::Find(GetRuntime());
        if (ui && _chatContainer)
            ui->ForceRebuildLayoutImmediate(*_chatContainer.Get());
        if (ui && _selectionContainer)
            ui->ForceRebuildLayoutImmediate(*_selectionContainer.Get());
        auto* scroll = _historyScroll.Get();
        if (!scroll)
            return;
        // Stops what is left of a drag or fling, which would otherwise pull against the tween.
        // Position 0 is the bottom of the list.
        scroll->StopMovement();
        auto tween = GetRuntime().Tweens().To([scroll] { return scroll->VerticalNormalizedPosition(); },
            [scroll](float v) { scroll->SetVerticalNormalizedPosition(v); }, 0.f, 0.5f);
        // The lambdas hold a plain pointer to the scroll view, so the tween is tied to that
        // object's lifetime.
        tween.SetTarget(scroll->Weak()).SetOrigin("chat scroll");
        _scroll = tween;
    }, wp::Clock::Real);
}

void SingleChatContent::ClickMoreSuggestion()
{
    ClickFeedback::Play();
    // New suggestions load only when the ad step calls back. The view may be gone by then, which
    // is why the callback is wrapped in WhileAlive.
    AdsManager::AfterInterstitial("more_suggestion", WhileAlive([this] { Load10Suggestion(); }));
}

void SingleChatContent::ClickBack()
{
    ClickFeedback::Play();
    // The conversation stays open until the ad step calls back. _isOpen is cleared before the
    // closed handler runs, so an answer or typing mark that comes later finds the conversation
    // closed.
    AdsManager::AfterInterstitial("back_from_chat", WhileAlive([this] {
        MRECCollapManager::Get().StopReloadCollap();
        if (auto* modes = ModeControl::Find())
            modes->SetCurrentMode(GameMode::Chat);
        _isOpen = false;
        // A pending answer to a tapped suggestion is dropped with the conversation.
        _responeChatTweens.clear();
        _reserved.clear();
        if (_handlers.closed)
            _handlers.closed();
    }));
}

void SingleChatContent::ClickCall()
{
    ClickFeedback::Play();
    HandleClickCallCharacter(CallRecord(_cachedData.CharacterIndex));
}

void SingleChatContent::ClickCallAds()
{
    ClickFeedback::Play();
    // Runs as the reward of the video. It swaps the buttons to what CheckCanCallOrNot would choose
    // after the unlock, stores the unlock and goes straight on to the call. With no ads manager
    // the click has no further effect.
    auto reward = WhileAlive([this] {
        if (auto* b = _btnCallAds.Get())
            b->GetObject()->SetActive(false);
        if (auto* b = _btnCall.Get())
            b->GetObject()->SetActive(true);
        const auto* character = Character(_cachedData.CharacterIndex);
        CallVideoConfigItem* record = CallRecord(_cachedData.CharacterIndex);
        if (character && record) {
            // Bought with an ad: stored at once, not at the next save.
            if (auto* user = User())
                user->UnlockCallCharacter(character->CallIndex);
        }
        HandleClickCallCharacter(record);
    });
    if (auto* ads = AdsManager::Find())
        ads->ShowRewardVideo(std::move(reward), "");
}

// Three ways on: with camera permission the call starts at once; if the permission can still be
// requested, the call starts from the answer; if not, a popup offers the app settings and no call
// starts from here.
void SingleChatContent::HandleClickCallCharacter(CallVideoConfigItem* data)
{
    if (!data) {
        wp::Log::Error("Chat character {} has no call", _cachedData.CharacterIndex);
        return;
    }
    MRECCollapManager::Get().HideAndStopCollap();
    auto* permission = &PermissionManager::Get();
    if (!permission || permission->HasPermissionCamera()) {
        StartCallAfterPermission(data, permission != nullptr);
        return;
    }
    if (permission->StillCanRequest()) {
        // The call goes on once the user has answered, with the camera as answered.
        const int callIndex = data->Index;
        permission->RequestCameraPermission(WhileAlive([this, callIndex](bool granted) {
            auto* data = DataManager::Find();
            auto* calls = data ? data->GetConfig<CallVideoConfigSO>() : nullptr;
            if (auto* record = calls ? calls->GetData(callIndex) : nullptr)
                StartCallAfterPermission(record, granted);
        }));
        return;
    }
    auto* ui = UIManager::Find();
    if (auto* popup = ui ? ui->GetPopup<SingleCallPopup>() : nullptr)
        popup->SetShowRealCam(false);
    if (auto* noPermission = ui ? ui->ShowPopup<NoPermissionPopup>() : nullptr)
        noPermission->SetCallbackEvent([] {
            PermissionManager::Get().OpenAppSettings();
        }, nullptr);
}

void SingleChatContent::StartCallAfterPermission(CallVideoConfigItem* data, bool realCamera)
{
    auto* ui = UIManager::Find();
    auto* popup = ui ? ui->GetPopup<SingleCallPopup>() : nullptr;
    // The camera choice is set before the clip is fetched, because the popup opens in the callback
    // of that fetch.
    if (popup)
        popup->SetShowRealCam(realCamera);
    CheckVideoFile(popup, data);
}

void SingleChatContent::CheckVideoFile(SingleCallPopup* popup, CallVideoConfigItem* data)
{
    if (!data)
        return;
    // The popup opens once the fetch hands back a record, and gets its data before OnShow so that
    // it opens on the right call.
    CallStarter::FetchClip(*data, data, WhileAlive([popup](const CallVideoConfigItem& record) {
        if (popup) {
            popup->SetData(record);
            popup->OnShow();
        }
    }),
        [] { });
}
