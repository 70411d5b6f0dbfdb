/*
 * Boots the home scene for the chat tests with scripted permission, torch and opener services, and
 * keeps pointers to the chat screen and its conversation view. A test seeds histories into the
 * user payload, opens one by its character index, acts on the view and reads back the active
 * bubbles or the stored record. Seeding has to come before opening, because opening looks the
 * record up in that payload.
 */
#pragma once
#include "app/call/FlashManager.h"
#include "app/call/PermissionManager.h"
#include "app/chat/ChatBoxUIItem.h"
#include "app/chat/ChatNotificationPopup.h"
#include "app/chat/ChatPreviewUIItem.h"
#include "app/chat/ChatScreen.h"
#include "app/chat/SingleChatContent.h"
#include "engine/core/Log.h"
#include "engine/platform/EventOpener.h"
#include "engine/platform/EventTorch.h"
#include "engine/platform/ScriptedPermissions.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "tests/support/AppSceneRig.h"

#include <gtest/gtest.h>

namespace chattest {

// Chat characters of the built content (tables/ChatDataConfigSO.json).
constexpr int kWoodknocker = 0; // its call is free
// The unlock is stored under the caller's number 5, not under this character index.
constexpr int kCheddarzoom = 4; // its call (caller 5) is locked
constexpr int kDrizzlewump = 5; // no call at all

// The home scene with the scripted phone's permission, torch and opener, and the chat screen.
class ChatRig : public wp::test::AppSceneRig {
public:
    // Passing another rig's DataDir() starts a second app on the same saved data, which is how
    // tests check what was persisted.
    explicit ChatRig(std::filesystem::path dataDir = {}, std::vector<std::pair<std::string, nlohmann::json>> knobs = {})
        : AppSceneRig(Options(std::move(dataDir), std::move(knobs)))
    {
        Frames(2);
        SkipIntro();
        screen = ui->GetScreen<ChatScreen>();
        content = screen->_singleChatContent.Get();
    }

    static wp::test::AppSceneOptions Options(std::filesystem::path dataDir, std::vector<std::pair<std::string, nlohmann::json>> knobs)
    {
        wp::Log::SetConsoleEnabled(false);
        wp::test::AppSceneOptions o;
        o.dataDir = std::move(dataDir);
        o.knobs = std::move(knobs);
        // Options runs before the base object exists, so the callback captures nothing and
        // receives the rig as an argument.
        o.build = [](wp::test::AppSceneRig& rig) {
            auto& services = rig.rt.GetServices();
            services.Provide<wp::PermissionService>(std::make_shared<wp::ScriptedPermissions>(rig.rt, *rig.knobs));
            services.Provide<wp::Torch>(std::make_shared<wp::EventTorch>(rig.rt.Events()));
            services.Provide<wp::SystemOpener>(std::make_shared<wp::EventOpener>(rig.rt.Events()));
            rig.rt.CreateObject("PermissionManager")->AddComponent<PermissionManager>();
            rig.rt.CreateObject("FlashManager")->AddComponent<FlashManager>();
        };
        return o;
    }

    // A conversation with one message from the character, as an earlier run left it.
    void SeedHistory(std::initializer_list<int> characters)
    {
        for (int c : characters) {
            ChatHistoryItem item;
            item.CharacterIndex = c;
            item.AddNewMessage("Hello there!", true, false);
            User().ChatHistory.push_back(item);
        }
        user->SaveData();
    }

    // A missing record is reported as a failure without stopping the test, and no conversation is
    // opened then.
    void Open(int character)
    {
        if (!screen->IsShowing())
            screen->OnShow();
        for (auto& item : User().ChatHistory)
            if (item.CharacterIndex == character) {
                screen->ShowSingleChat();
                content->SetChatData(item);
                return;
            }
        ADD_FAILURE() << "no history for " << character;
    }

    std::vector<ChatBoxUIItem*> Shown(const std::vector<ChatBoxUIItem*>& pool) const
    {
        std::vector<ChatBoxUIItem*> out;
        for (auto* b : pool)
            if (b->GetObject()->ActiveSelf())
                out.push_back(b);
        return out;
    }
    // The texts of the history bubbles in screen order.
    std::vector<std::string> Bubbles() const
    {
        // Reads the container, which holds user and character bubbles together, and returns the
        // text as displayed: a wrapped answer has to be compared through InsertLineBreaks.
        std::vector<std::string> out;
        for (auto& child : content->_chatContainer->Children())
            if (child->ActiveSelf())
                if (auto* bubble = child->GetComponent<ChatBoxUIItem>())
                    out.push_back(bubble->_txtMessage->GetText());
        return out;
    }
    // Points into the ChatHistory vector, so adding a record can invalidate the result; null when
    // the character has no record.
    ChatHistoryItem* History(int character)
    {
        for (auto& item : User().ChatHistory)
            if (item.CharacterIndex == character)
                return &item;
        return nullptr;
    }
    // An unset reference counts as not shown.
    bool Shows(const wp::UiRef<wp::Button>& button) const { return button && button->GetObject()->ActiveSelf(); }
    ChatScreen* screen { nullptr };
    SingleChatContent* content { nullptr };
};

} // namespace chattest
