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
#include "framework/AudioManager.h"

#include <algorithm>

namespace {

UserData* User()
{
    auto* data = DataManager::Find();
    return data ? data->GetData<UserData>() : nullptr;
}

} // namespace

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
        button->onClick.RemoveAllListeners();
        Own(button->onClick.AddListener([this, handler = handler] { (this->*handler)(); }));
    }
    if (auto* hand = _tfHandTutorial.Get())
        hand->SetActive(false);
    LoadChat();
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
        SendNewRandomChat();
        ShowTutorialAtFirstElement();
        if (auto* user = User())
            user->SetDoneChatTutorial();
    }
    if (_isFirstShow) {
        _isFirstShow = false;
        auto* permission = &PermissionManager::Get();
        if (permission && !permission->HasPermissionCamera()) {
            wp::Log::Info("===dev log chat screen try to request camera permission");
            permission->RequestCameraPermission();
        }
    }
}

ChatPreviewUIItem* ChatScreen::NewRow()
{
    wp::Object* clone = _cellItem.Clone(GetRuntime(), _listContainer.Get());
    auto* row = clone->GetComponent<ChatPreviewUIItem>();
    if (row->_button)
        Own(row->_button->onClick.AddListener([this, row] { OnChatClick(row); }));
    _chatList.push_back(row);
    return row;
}

void ChatScreen::LoadChat()
{
    auto* history = History();
    const size_t count = history ? history->size() : 0;
    while (_chatList.size() < count)
        NewRow();
    for (size_t k = 0; k < _chatList.size(); ++k)
        _chatList[k]->SetData(k < count ? &(*history)[k] : nullptr);
    PlaceNativeSlots();
}

void ChatScreen::PlaceNativeSlots()
{
    wp::Object* container = _listContainer.Get();
    if (!container || !_nativeItem)
        return;
    std::vector<wp::Object*> rows;
    for (auto& child : container->Children())
        if (auto* row = child->GetComponent<ChatPreviewUIItem>(); row && row->HasData())
            rows.push_back(child.get());
    const size_t wanted = std::min(rows.size() / NativeSlotEvery, MaxNativeSlots);
    while (nativeAdsList.size() < wanted)
        if (wp::Object* slot = _nativeItem.Clone(GetRuntime(), container))
            nativeAdsList.push_back(slot);
        else
            return;
    for (size_t i = 0; i < wanted; ++i) {
        wp::Object* slot = nativeAdsList[i];
        const int row = rows[(i + 1) * NativeSlotEvery - 1]->SiblingIndex();
        const int at = slot->SiblingIndex();
        // Taken out first, then put in: a slot above the row lands right below it either way.
        slot->SetSiblingIndex(at < row ? row : row + 1);
    }
}

void ChatScreen::TimerSendNewChat()
{
    // Log readers look for this error-level progress line, marks and all.
    wp::Log::Error("=========================== TimerSendNewChat");
    _sendRandomChatTimer = After(TIME_SEND_NEW_CHAT, [this] {
        auto* modes = ModeControl::Find();
        if (!modes || modes->CurrentMode() != GameMode::Call)
            SendNewRandomChat();
        TimerSendNewChat();
    }, wp::Clock::Game);
}

void ChatScreen::StopSendNewChat() { _sendRandomChatTimer.Kill(); }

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
        record = &history->back();
    }
    record->AddNewMessage(message, false, false);
    if (user)
        user->SaveData();

    ChatPreviewUIItem* row = nullptr;
    for (auto* r : _chatList)
        if (r->HasData() && r->Data().CharacterIndex == character.Index)
            row = r;
    if (!row) {
        // Rows follow the history's order: a new record gets the next row.
        LoadChat();
        for (auto* r : _chatList)
            if (r->HasData() && r->Data().CharacterIndex == character.Index)
                row = r;
    }
    if (row) {
        row->SetData(record);
        row->GetObject()->SetAsFirstSibling();
        row->Appear();
        PlaceNativeSlots();
    }
    if (auto* audio = AudioManager::Find())
        audio->PlaySound(ESound::message);
    FlashManager::Get().Flash(0.5f);
    if (!IsShowing() && _uiManager)
        if (auto* popup = _uiManager->ShowPopup<ChatNotificationPopup>())
            popup->SetData(*record, [ui = _uiManager] { ui->ShowScreen<ChatScreen>(); });
}

void ChatScreen::ShowTutorialAtFirstElement()
{
    auto* hand = _tfHandTutorial.Get();
    if (!hand || !_listContainer)
        return;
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
        if (auto* back = _btnBack.Get())
            back->GetObject()->SetActive(false);
        return;
    }
}

void ChatScreen::FindCharacterByParameter(const std::string& input)
{
    const bool all = wp::TrimWhitespace(input).empty();
    const std::string needle = wp::ToLowerInvariant(input);
    for (auto* row : _chatList) {
        bool show = row->HasData() && (all || wp::ToLowerInvariant(row->CharName()).find(needle) != std::string::npos);
        row->GetObject()->SetActive(show);
    }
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
    const int character = chatItem->Data().CharacterIndex;
    AdsManager::AfterInterstitial("select_chat", WhileAlive([this, character] {
        MRECCollapManager::Get().ShowCollap();
        StopSendNewChat();
        ShowSingleChat();
        ChatPreviewUIItem* row = nullptr;
        for (auto* r : _chatList)
            if (r->HasData() && r->Data().CharacterIndex == character)
                row = r;
        if (_singleChatContent && row)
            _singleChatContent->SetChatData(row->Data());
        if (auto* history = History())
            for (auto& item : *history)
                if (item.CharacterIndex == character) {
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

void ChatScreen::ShowNative(bool isShow)
{
    for (auto* slot : nativeAdsList)
        if (slot)
            slot->SetActive(isShow);
}
