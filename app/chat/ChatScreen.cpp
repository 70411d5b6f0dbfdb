/*
 * Shows the saved conversations as a searchable list, opens one of them in place of the list, and
 * lets characters send random messages on a timer. The order of display lives in _order, as
 * indices into the saved history. LoadChat brings it in line with the history, then Arrange
 * filters it by the search text into _entries, which the recycled list reads through its
 * callbacks. So a change to the history needs LoadChat, while a change to the search or the native
 * slots needs only Arrange. Opening a conversation stops the timer, and the way back starts it
 * again.
 */
#include "app/chat/ChatScreen.h"

#include "app/ads/AdsManager.h"
#include "app/ads/MRECCollapManager.h"
#include "app/call/FlashManager.h"
#include "app/call/PermissionManager.h"
#include "app/chat/ChatNotificationPopup.h"
#include "app/chat/ChatPreviewUIItem.h"
#include "app/chat/SingleChatContent.h"
#include "app/data/ChatConfigSO.h"
#include "app/data/ChatDataConfigSO.h"
#include "app/data/DataManager.h"
#include "app/data/UserData.h"
#include "app/services/SettingsPopup.h"
#include "app/shell/ClickFeedback.h"
#include "app/shell/FrameWorkUtility.h"
#include "app/shell/ModeControl.h"
#include "app/shell/UIManager.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Utf8.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RecycledList.h"
#include "framework/AudioManager.h"

#include <algorithm>

namespace {

UserData* User()
{
    auto* data = DataManager::Find();
    return data ? data->GetData<UserData>() : nullptr;
}

} // namespace

// Points at the live saved records, not a copy, so changes through it are what SaveData stores.
// Null while there is no user data. Don't hold a record's address across an insertion, as the
// vector may move its records.
std::vector<ChatHistoryItem>* ChatScreen::History()
{
    auto* user = User();
    return user ? &user->UserSaveData().ChatHistory : nullptr;
}

void ChatScreen::OnInit(UIManager* uiManager)
{
    ScreenBase::OnInit(uiManager);
    for (auto [button, handler] : { std::pair { _btnBack.Get(), &ChatScreen::ClickBack },
             std::pair { _btnSetting.Get(), &ChatScreen::ClickSetting } }) {
        if (!button)
            continue;
        // Cleared first, so a second OnInit does not leave a button with two handlers.
        button->onClick.RemoveAllListeners();
        Own(button->onClick.AddListener([this, handler = handler] { (this->*handler)(); }));
    }
    if (auto* hand = _tfHandTutorial.Get())
        hand->SetActive(false);
    if (auto* rows = _listContainer ? _listContainer->GetComponent<wp::RecycledList>() : nullptr) {
        _rows = rows;
        // The callbacks read _entries at the time of the call, so Arrange can rebuild it and just
        // refresh. A slot's key is the bitwise complement of its index: slot 0 gets the largest
        // size_t while record 0 gets 0, so slots count down from the top and cannot meet the
        // record indices counting up from 0. The kind, 1 for a slot and 0 for a row, picks what
        // make creates.
        rows->SetSource({ .count = [this] { return _entries.size(); },
            .kind = [this](size_t i) { return _entries[i].slot ? 1 : 0; },
            // A row stays with its record as rows move (its pop-in, the first-visit hand).
            .key = [this](size_t i) { return _entries[i].slot ? ~_entries[i].index : _entries[i].index; },
            .make = [this](wp::Object* content, int kind) { return kind == 1 ? NewSlot(content) : NewRow(content); },
            .bind = [this](wp::Object* o, size_t i) {
                // A slot's index counts slots, not records, so it must not be used to look into
                // the history.
                if (_entries[i].slot)
                    return;
                auto* history = History();
                if (auto* row = o->GetComponent<ChatPreviewUIItem>(); row && history)
                    row->SetData(&(*history)[_entries[i].index]);
            },
            .name = [this](size_t i) {
                const Entry& e = _entries[i];
                return (e.slot ? _nativeItem.Name() : _cellItem.Name()) + " (" + std::to_string(e.index) + ")";
            },
            .keep = {} });
    }
    // Comes after the list has its source, because LoadChat ends by refreshing it.
    LoadChat();
    // The first callback only reloads the list. The second also brings the list back into view and
    // restarts the message timer, which OnChatClick stopped.
    if (_singleChatContent)
        _singleChatContent->Init({ [this] { LoadChat(); }, [this] {
            ShowMainChat();
            LoadChat();
            TimerSendNewChat();
        } });
    if (auto* search = _inputSearch.Get())
        Own(search->onValueChanged.AddListener([this](const std::string& text) { FindCharacterByParameter(text); }));
    ShowMainChat();
}

void ChatScreen::OnShow()
{
    ScreenBase::OnShow();
    if (auto* modes = ModeControl::Find())
        modes->SetCurrentMode(GameMode::Chat);
    if (auto* search = _inputSearch.Get())
        search->SetText("");
    ShowMainChat();
    LoadChat();
    auto* history = History();
    if (history && !history->empty()) {
        TimerSendNewChat();
    } else {
        // With no history the first message goes out at once. It has to come before the tutorial,
        // which needs a row to put the hand on. The repeating timer is not started on this path.
        SendNewRandomChat();
        ShowTutorialAtFirstElement();
        if (auto* user = User())
            user->SetDoneChatTutorial();
    }
    if (_isFirstShow) {
        // Cleared whether or not the permission is missing, so the request is considered only on
        // the first show of this screen object.
        _isFirstShow = false;
        auto* permission = &PermissionManager::Get();
        if (permission && !permission->HasPermissionCamera()) {
            wp::Log::Info("===dev log chat screen try to request camera permission");
            permission->RequestCameraPermission();
        }
    }
}

wp::Object* ChatScreen::NewRow(wp::Object* content)
{
    wp::Object* clone = _cellItem.Clone(GetRuntime(), content);
    auto* row = clone ? clone->GetComponent<ChatPreviewUIItem>() : nullptr;
    if (!row)
        return clone;
    // The list reuses a row for different records, so the handler keeps the row and OnChatClick
    // asks it for its record at the time of the tap.
    if (row->_button)
        Own(row->_button->onClick.AddListener([this, row] { OnChatClick(row); }));
    _chatList.push_back(row);
    return clone;
}

wp::Object* ChatScreen::NewSlot(wp::Object* content)
{
    wp::Object* slot = _nativeItem ? _nativeItem.Clone(GetRuntime(), content) : nullptr;
    if (slot)
        nativeAdsList.push_back(slot);
    return slot;
}

// Takes an index into the history, not a place in the list. Gives null when the record has no
// entry, for example because the search filters it out, so callers must check.
ChatPreviewUIItem* ChatScreen::RowOf(size_t record)
{
    for (size_t i = 0; i < _entries.size(); ++i)
        if (!_entries[i].slot && _entries[i].index == record) {
            wp::Object* o = _rows ? _rows->Realize(i) : nullptr;
            return o ? o->GetComponent<ChatPreviewUIItem>() : nullptr;
        }
    return nullptr;
}

// Keeps _order holding each history index exactly once. With _order { 2, 0 } and four records, 1
// and 3 are missing and are appended, giving { 2, 0, 1, 3 }. Indices past the end go first,
// because they would write outside placed below. Without a history the order becomes empty.
void ChatScreen::LoadChat()
{
    auto* history = History();
    const size_t count = history ? history->size() : 0;
    // A new record gets the next place at the end; lifted records keep their place at the top.
    std::erase_if(_order, [count](size_t k) { return k >= count; });
    std::vector<bool> placed(count, false);
    for (size_t k : _order)
        placed[k] = true;
    for (size_t k = 0; k < count; ++k)
        if (!placed[k])
            _order.push_back(k);
    Arrange();
}

// Rebuilds _entries from _order in two passes: first the records whose character is known, then
// the search filter and the slots. It indexes the history with _order unchecked, so after the
// history shrinks LoadChat has to run first.
void ChatScreen::Arrange()
{
    auto* history = History();
    auto* data = DataManager::Find();
    auto* table = data ? data->GetConfig<ChatDataConfigSO>() : nullptr;
    // Only the test for an empty search ignores blanks: a search of spaces shows everything, but
    // in " an" the space is part of what must match.
    const bool all = wp::TrimWhitespace(_search).empty();
    const std::string needle = wp::ToLowerInvariant(_search);
    std::vector<size_t> rows;
    for (size_t k : _order) {
        const ChatDataConfigItem* character = table && history ? table->GetData((*history)[k].CharacterIndex) : nullptr;
        if (!character) {
            if (history)
                wp::Log::Error("Chat history of character {} has no character in the chat table: the row is hidden",
                    (*history)[k].CharacterIndex);
            continue;
        }
        rows.push_back(k);
    }
    // Integer division, so only full groups of rows earn a slot. If NativeSlotEvery were 3, seven
    // rows would allow 7 / 3 = 2 slots, after the third and sixth row, with indices 0 and 1,
    // unless MaxNativeSlots is lower.
    const size_t slots = _nativeItem && _nativeShown ? std::min(rows.size() / NativeSlotEvery, MaxNativeSlots) : 0;
    _entries.clear();
    for (size_t p = 0; p < rows.size(); ++p) {
        const size_t k = rows[p];
        // The table needs no check here: rows is filled only when a table and a history were
        // found.
        const std::string name = table->GetData((*history)[k].CharacterIndex)->CharacterName;
        if (all || wp::ToLowerInvariant(name).find(needle) != std::string::npos)
            _entries.push_back({ false, k });
        // Counts places among all rows, before the search, so filtering changes neither the number
        // of slots nor their indices.
        if ((p + 1) % NativeSlotEvery == 0 && (p + 1) / NativeSlotEvery <= slots)
            _entries.push_back({ true, (p + 1) / NativeSlotEvery - 1 });
    }
    if (auto* list = _rows.Get())
        list->Refresh();
}

void ChatScreen::TimerSendNewChat()
{
    // Log readers look for this error-level progress line, marks and all.
    wp::Log::Error("=========================== TimerSendNewChat");
    // Fires once and arms the next round itself, after the message is sent. During a call the
    // message is skipped but the rounds go on, so messages resume after it.
    _sendRandomChatTimer = After(TIME_SEND_NEW_CHAT, [this] {
        auto* modes = ModeControl::Find();
        if (!modes || modes->CurrentMode() != GameMode::Call)
            SendNewRandomChat();
        TimerSendNewChat();
    }, wp::Clock::Game);
}

// Ends the whole chain, since the next round is armed only from inside the pending one.
void ChatScreen::StopSendNewChat() { _sendRandomChatTimer.Kill(); }

// Picks a character and one of its lines, adds the line to that character's record, or to a new
// record, and saves. Only then does it update the list, play the sound and flash. Without a table,
// history or lines it logs and changes nothing.
void ChatScreen::SendNewRandomChat()
{
    auto* data = DataManager::Find();
    auto* table = data ? data->GetConfig<ChatDataConfigSO>() : nullptr;
    auto* history = History();
    if (!table || table->DataList.empty() || !history) {
        wp::Log::Error("No chat characters: no message is sent");
        return;
    }
    auto& rng = GetRuntime().Rng();
    // The last character and the last line are never drawn (kept as authored).
    const ChatDataConfigItem& character = table->DataList[rng.Range(0, static_cast<int>(table->DataList.size()) - 1)];
    if (!character.ChatConfig || character.ChatConfig->GetAllChatData().empty()) {
        wp::Log::Error("Chat character {} has no lines: no message is sent", character.Index);
        return;
    }
    const auto& lines = character.ChatConfig->GetAllChatData();
    const ChatConfigItem& line = lines[rng.Range(0, static_cast<int>(lines.size()) - 1)];
    auto* user = User();
    const std::string message = line.GetLocalize(user ? user->UserSaveData().LanguageType : LanguageEnum::English, false);

    ChatHistoryItem* record = nullptr;
    for (auto& item : *history)
        if (item.CharacterIndex == character.Index)
            record = &item;
    if (!record) {
        ChatHistoryItem fresh;
        fresh.CharacterIndex = character.Index;
        fresh.LastSeen = true;
        history->push_back(std::move(fresh));
        // Taken after the insertion, which may have moved the whole vector.
        record = &history->back();
    }
    record->AddNewMessage(message, false, false);
    if (user)
        user->SaveData();

    // The record's row goes to the top of the list (a new record's row with it) and pops in.
    const size_t k = static_cast<size_t>(record - history->data());
    // Removing the index first avoids a duplicate: { 0, 1, 2 } with k = 2 becomes { 2, 0, 1 }. A
    // new record's index is not there yet, so nothing is removed, and putting it in front keeps
    // LoadChat from appending it at the end.
    std::erase(_order, k);
    _order.insert(_order.begin(), k);
    LoadChat();
    if (auto* row = RowOf(k))
        row->Appear();
    if (auto* audio = AudioManager::Find())
        audio->PlaySound(ESound::message);
    FlashManager::Get().Flash(0.5f);
    // While the screen is showing, the lifted row is notice enough. Otherwise the popup announces
    // the message, and its callback captures the UI manager rather than this screen.
    if (!IsShowing() && _uiManager)
        if (auto* popup = _uiManager->ShowPopup<ChatNotificationPopup>())
            popup->SetData(*record, [ui = _uiManager] { ui->ShowScreen<ChatScreen>(); });
}

void ChatScreen::ShowTutorialAtFirstElement()
{
    auto* hand = _tfHandTutorial.Get();
    if (!hand || !_listContainer)
        return;
    // Takes the first active child that is a row; native slots without that component are passed
    // over. The function returns as soon as the hand is placed, so the loop does not go on over
    // children that moving the hand may have changed.
    for (auto& child : _listContainer->Children()) {
        auto* row = child->GetComponent<ChatPreviewUIItem>();
        if (!row || !child->ActiveSelf())
            continue;
        hand->SetParent(child.get());
        auto& t = hand->GetTransform();
        t.localPosition = { 0, 0, 0 };
        // Its fingertip on the avatar, the hand hanging below it: the row's name and message stay
        // readable.
        t.anchoredPosition = kHandOffset;
        t.localScale = { 1, 1, 1 };
        hand->SetActive(true);
        // Hidden so that opening the chat is the way forward; OnChatClick shows the button again
        // together with hiding the hand.
        if (auto* back = _btnBack.Get())
            back->GetObject()->SetActive(false);
        return;
    }
}

// The order of the records does not depend on the search, so clearing the text brings back the
// same list.
void ChatScreen::FindCharacterByParameter(const std::string& input)
{
    _search = input;
    Arrange();
}

void ChatScreen::ClickBack()
{
    ClickFeedback::Play();
    AdsManager::AfterInterstitial("chat_back_home", WhileAlive([this] {
        OnHide();
        if (_uiManager)
            _uiManager->ShowHomeScreen();
    }));
}

void ChatScreen::ClickSetting()
{
    ClickFeedback::Play();
    if (!_uiManager)
        return;
    if (auto* settings = _uiManager->ShowPopup<SettingsPopup>())
        settings->SubscribeCallback([] {
            if (auto* ads = AdsManager::Find())
                ads->ShowMRECsCustom();
        });
}

void ChatScreen::OnChatClick(ChatPreviewUIItem* chatItem)
{
    if (!chatItem || !chatItem->HasData())
        return;
    ClickFeedback::Play();
    if (auto* ads = AdsManager::Find())
        ads->HideMRECs();
    // Copied before the ad, because by the time the callback runs the list may have bound this row
    // to another record. The callback finds the record and its row again by character.
    const int character = chatItem->Data().CharacterIndex;
    AdsManager::AfterInterstitial("select_chat", WhileAlive([this, character] {
        MRECCollapManager::Get().ShowCollap();
        StopSendNewChat();
        ShowSingleChat();
        ChatPreviewUIItem* row = nullptr;
        if (auto* history = History())
            for (size_t k = 0; k < history->size(); ++k)
                if ((*history)[k].CharacterIndex == character)
                    row = RowOf(k);
        if (_singleChatContent && row)
            _singleChatContent->SetChatData(row->Data());
        if (auto* history = History())
            for (auto& item : *history)
                if (item.CharacterIndex == character) {
                    // Written to the saved record itself, whether or not a row was found. The row
                    // holds only a copy, so MarkAsRead updates its look separately.
                    item.LastSeen = true;
                    if (auto* user = User())
                        user->SaveData();
                    if (row)
                        row->MarkAsRead();
                }
        if (auto* hand = _tfHandTutorial.Get(); hand && hand->ActiveSelf()) {
            hand->SetActive(false);
            if (auto* back = _btnBack.Get())
                back->GetObject()->SetActive(true);
        }
    }));
}

// This and ShowSingleChat each set both halves, so calling either one leaves a single half visible
// whatever was shown before.
void ChatScreen::ShowMainChat()
{
    if (auto* main = _goMainContent.Get())
        main->GetObject()->SetActive(true);
    if (auto* sub = _goSubContent.Get())
        sub->GetObject()->SetActive(false);
}

void ChatScreen::ShowSingleChat()
{
    if (auto* main = _goMainContent.Get())
        main->GetObject()->SetActive(false);
    if (auto* sub = _goSubContent.Get())
        sub->GetObject()->SetActive(true);
}

// The flag is kept for later calls of Arrange, so slots stay hidden or shown through searches and
// new messages.
void ChatScreen::ShowNative(bool isShow)
{
    _nativeShown = isShow;
    Arrange();
}
