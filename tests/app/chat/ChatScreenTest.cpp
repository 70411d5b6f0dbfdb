/*
 * Checks the chat list: what the first visit sets up, how messages arrive by timer and reorder the
 * rows, the notification shown off the list, searching, damaged records and very long histories.
 * The tests fill the user's saved history, show the screen and then compare the rows with the
 * records, since the history is the truth and the rows are a view of it. Rows are reused and
 * reordered, so they are fetched again after each change and not held on to. Stopping the timer
 * keeps the long-list tests from receiving messages they did not send.
 */
#include "tests/app/chat/ChatTestRig.h"

#include "app/home/GameController.h"
#include "app/home/HomeScreen.h"
#include "engine/automation/ObjectPath.h"
#include "engine/core/Object.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"

namespace {

using namespace chattest;

// The rows the list shows, in their order on screen (rows kept for reuse are switched off).
std::vector<ChatPreviewUIItem*> ShownRows(ChatRig& rig)
{
    // Walks the container's children in sibling order and skips those without a row component,
    // such as the native slots that share the container.
    std::vector<ChatPreviewUIItem*> rows;
    for (auto& child : rig.screen->_listContainer->Children())
        if (auto* row = child->GetComponent<ChatPreviewUIItem>(); row && child->ActiveSelf())
            rows.push_back(row);
    return rows;
}

// Starts from an empty history, which is what makes this a first visit; the other tests seed one.
TEST(ChatScreen, FirstVisitStartsOneConversationWithTheHandAndNoTimer)
{
    ChatRig rig({}, { { "camera.permission", "denied" }, { "camera.answer", "none" } });
    rig.screen->OnShow();
    ASSERT_EQ(rig.User().ChatHistory.size(), 1u);
    EXPECT_TRUE(rig.User().IsDoneTutorialChat);
    EXPECT_FALSE(rig.screen->IsTimerRunning()) << "the timer waits for the first conversation to be left";
    auto* hand = rig.screen->_tfHandTutorial.Get();
    EXPECT_TRUE(hand->ActiveSelf());
    // The hand hangs under the row itself, so it moves with it when the list scrolls.
    EXPECT_EQ(hand->Parent(), rig.screen->RowOf(0)->GetObject());
    // It points at the row without covering what the row says: in the row's own space (a row of
    // 1000 × 170, the texts placed from its top-left corner), the hand keeps below the name and
    // left of the time.
    {
        const auto& h = std::as_const(*hand).GetTransform();
        EXPECT_EQ(h.anchoredPosition.x, ChatScreen::kHandOffset.x);
        EXPECT_EQ(h.anchoredPosition.y, ChatScreen::kHandOffset.y);
        // The hand is anchored at the row's centre, 500 from the left, so half its width is taken
        // off to get its left edge.
        const float left = 500 + h.anchoredPosition.x - h.sizeDelta.x / 2, right = left + h.sizeDelta.x;
        // Anchored y grows upwards while this measure grows downwards from the row's top, so the
        // centre at 85 has the offset subtracted.
        const float top = 85 - h.anchoredPosition.y - h.sizeDelta.y / 2;
        for (wp::Text* text : { rig.screen->RowOf(0)->_txtName.Get(), rig.screen->RowOf(0)->_txtChatTime.Get() }) {
            const auto& t = std::as_const(*text->GetObject()).GetTransform();
            // Placed by their centre from the row's top-left corner.
            const float textLeft = t.anchoredPosition.x - t.sizeDelta.x / 2;
            const float textBottom = -t.anchoredPosition.y + t.sizeDelta.y / 2;
            // Two boxes are clear of each other when one lies wholly below or beside the other; a
            // hand above the text is not accepted.
            EXPECT_TRUE(top >= textBottom || right <= textLeft || left >= textLeft + t.sizeDelta.x)
                << text->GetObject()->Name() << " is under the hand";
        }
    }
    EXPECT_FALSE(rig.screen->_btnBack->GetObject()->ActiveSelf());
    EXPECT_EQ(rig.rt.Events().OfKind("permission_dialog").size(), 1u) << "the first show asks for the camera";

    rig.screen->OnHide();
    rig.screen->OnShow();
    EXPECT_EQ(rig.rt.Events().OfKind("permission_dialog").size(), 1u) << "once per run";

    // A second rig on the same data directory reads what the first one saved, as a restart would.
    ChatRig restarted(rig.DataDir());
    EXPECT_EQ(restarted.User().ChatHistory.size(), 1u) << "the first conversation was saved";
}

// Uses a seeded history, because with an empty one the timer would not start on the first show.
TEST(ChatScreen, EveryFifteenSecondsAMessageArrivesExceptDuringACall)
{
    ChatRig rig;
    rig.SeedHistory({ kWoodknocker });
    rig.screen->OnShow();
    ASSERT_TRUE(rig.screen->IsTimerRunning());
    // Summed over the conversations, so it does not matter which of them receives the message.
    auto messages = [&] {
        size_t n = 0;
        for (auto& item : rig.User().ChatHistory)
            n += item.LatestChatContent.size();
        return n;
    };
    const size_t before = messages();
    rig.Seconds(14.9);
    EXPECT_EQ(messages(), before);
    // 15.0 s lies between this check and the last one, which pins the interval to within 0.2 s.
    rig.Seconds(0.2);
    EXPECT_EQ(messages(), before + 1);
    EXPECT_FALSE(rig.Sounds("id", "message").empty());

    rig.controller->SetCurrentMode(GameMode::Call);
    // The tick at 30 s falls into the call and is dropped.
    rig.Seconds(15.1);
    EXPECT_EQ(messages(), before + 1) << "nothing during a call";
    EXPECT_TRUE(rig.screen->IsTimerRunning()) << "but the timer goes on";
    rig.controller->SetCurrentMode(GameMode::Chat);
    rig.Seconds(15.1);
    // At 45.3 s a third tick has passed but there are just two new messages: the one missed during
    // the call is not made up for.
    EXPECT_EQ(messages(), before + 2);
}

// The same send is tried with the list shown and hidden, since that alone decides whether a note
// appears.
TEST(ChatScreen, AMessageOffTheListSlidesTheNotificationInAndItsTapOpensTheList)
{
    ChatRig rig;
    rig.SeedHistory({ kWoodknocker });
    rig.screen->OnShow();
    rig.screen->SendNewRandomChat();
    auto* popup = rig.ui->GetPopup<ChatNotificationPopup>();
    EXPECT_FALSE(popup && popup->IsShowing()) << "no note while the list is on screen";

    rig.screen->OnHide();
    rig.screen->SendNewRandomChat();
    popup = rig.ui->GetPopup<ChatNotificationPopup>();
    ASSERT_TRUE(popup && popup->IsShowing());
    auto* panel = popup->_chatRect.Get();
    EXPECT_FLOAT_EQ(panel->GetTransform().anchoredPosition.y, -15);
    rig.Seconds(1.9);
    EXPECT_FLOAT_EQ(panel->GetTransform().anchoredPosition.y, -15) << "in view for 2 s";
    // 3.1 s after the message: 2 s in view plus 1 s of sliding out are over.
    rig.Seconds(1.2);
    EXPECT_FLOAT_EQ(panel->GetTransform().anchoredPosition.y, 200) << "then up and away in 1 s";

    // Another mode is set first, so that the change to Chat can be seen as the tap's doing.
    rig.controller->SetCurrentMode(GameMode::MusicPlayer);
    popup->OnClick();
    // The list opens after the interstitial, so that one is closed before looking.
    rig.CloseFullScreenAd("AdsInterstitial");
    rig.Seconds(1);
    EXPECT_TRUE(rig.screen->IsShowing());
    EXPECT_EQ(rig.controller->CurrentMode(), GameMode::Chat) << "the sound board's mode is left";
}

TEST(ChatScreen, AnIncomingMessageLiftsItsRowToTheTopAndMarksItUnread)
{
    ChatRig rig;
    rig.SeedHistory({ kWoodknocker, kCheddarzoom, kDrizzlewump });
    rig.screen->OnShow();
    ASSERT_EQ(ShownRows(rig).size(), 3u);
    // Rows show the history in order; their on-screen order is their sibling order.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(ShownRows(rig)[k]->Data().CharacterIndex, rig.User().ChatHistory[k].CharacterIndex);
    // The sender is not known beforehand, so the front row is asked who it was. Thirty rounds
    // repeat senders and also let the limit on kept messages come into play.
    for (int i = 0; i < 30; ++i) {
        rig.screen->SendNewRandomChat();
        auto* row = ShownRows(rig).front();
        ASSERT_NE(row, nullptr);
        auto* record = rig.History(row->Data().CharacterIndex);
        ASSERT_NE(record, nullptr);
        EXPECT_FALSE(record->LastSeen);
        EXPECT_TRUE(row->_goNotRead->ActiveSelf());
        EXPECT_LE(record->LatestChatContent.size(), static_cast<size_t>(ChatHistoryItem::MAX_MESSAGE));
    }
    // A sender who was not in the history gets a record and a row together, so the two counts must
    // agree.
    EXPECT_EQ(rig.User().ChatHistory.size(), ShownRows(rig).size()) << "one row per conversation";
}

TEST(ChatScreen, SearchMatchesNamesInAnyCase)
{
    ChatRig rig;
    rig.SeedHistory({ kWoodknocker, kCheddarzoom, kDrizzlewump });
    rig.screen->OnShow();
    struct Case {
        const char* input;
        int shown;
    };
    // Case is ignored and the text may match anywhere: "OOD" finds Woodknocker, "zz" Drizzlewump,
    // and "z" also Cheddarzoom. Blanks alone count as no filter, but a blank before a word is part
    // of it, so " wood" finds nothing.
    for (auto [input, shown] : { Case { "", 3 }, Case { "   ", 3 }, Case { "OOD", 1 }, Case { "zz", 1 }, Case { "z", 2 },
             Case { " wood", 0 }, Case { "xyz", 0 } }) {
        SCOPED_TRACE(input);
        rig.screen->_inputSearch->SetText(input);
        // Rows that do not match stay in the list switched off, so the active ones are counted.
        int active = 0;
        for (auto* row : rig.screen->_chatList)
            active += row->GetObject()->ActiveSelf() ? 1 : 0;
        EXPECT_EQ(active, shown);
    }
}

TEST(ChatScreen, BadStoredRecordsHideTheirRowOrTheirTimeWithoutCrashing)
{
    ChatRig rig;
    // 999 belongs to no character, while the first record is sound except for its time, set next.
    // One bad record must not take the other's row with it.
    rig.SeedHistory({ kWoodknocker, 999 });
    rig.User().ChatHistory[0].LastMessageTimeAsLong = "not a number";
    int64_t mark = wp::Log::Next();
    rig.screen->OnShow();
    ASSERT_EQ(ShownRows(rig).size(), 1u);
    ASSERT_NE(rig.screen->RowOf(0), nullptr);
    EXPECT_TRUE(rig.screen->RowOf(0)->GetObject()->ActiveSelf());
    // A time that cannot be read leaves the label empty and the row in place.
    EXPECT_EQ(rig.screen->RowOf(0)->_txtChatTime->GetText(), "");
    EXPECT_EQ(rig.screen->RowOf(1), nullptr) << "the record without a character has no row";
    bool logged = false;
    for (auto& line : wp::Log::Since(mark))
        logged = logged || line.text.find("character 999") != std::string::npos;
    EXPECT_TRUE(logged);
}

} // namespace

namespace {

// The chat views are gone (the scene is torn down) while one of their interstitials is up:
// closing it reaches nothing of them.
TEST(ChatScreen, AnInterstitialClosedAfterTheChatViewsAreGoneLeadsNowhere)
{
    // The placement serves as the trace label; click does what raises that interstitial.
    struct Case {
        const char* placement;
        std::function<void(ChatRig&)> click;
    };
    const Case cases[] = {
        { "chat_back_home", [](ChatRig& rig) { rig.screen->ClickBack(); } },
        { "select_chat", [](ChatRig& rig) { rig.screen->OnChatClick(rig.screen->RowOf(0)); } },
        { "back_from_chat", [](ChatRig& rig) { rig.Open(kWoodknocker); rig.content->ClickBack(); } },
        { "more_suggestion", [](ChatRig& rig) { rig.Open(kWoodknocker); rig.content->ClickMoreSuggestion(); } },
        { "click_chat_popup", [](ChatRig& rig) {
             // The note appears just when the list is hidden, so the screen is hidden before the
             // message is sent.
             rig.screen->OnHide();
             rig.screen->SendNewRandomChat();
             rig.ui->GetPopup<ChatNotificationPopup>()->OnClick();
         } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        ChatRig rig;
        // An interstitial must be ready before the click, since the test is about what happens
        // when it closes.
        ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsInterstitialReady(rig.adsManager->settings.InterstitialAdUnitId); }));
        rig.SeedHistory({ kWoodknocker });
        // Left unread, so a late follow-up that marks the conversation as seen would be noticed.
        rig.History(kWoodknocker)->LastSeen = false;
        rig.screen->OnShow();
        // A mode that belongs to neither home nor chat: a follow-up leading to either would change
        // it.
        rig.controller->SetCurrentMode(GameMode::MusicPlayer);
        const bool homeShown = rig.ui->GetScreen<HomeScreen>()->IsShowing();
        c.click(rig);
        auto* note = rig.ui->GetPopup<ChatNotificationPopup>();
        // Destroyed while the interstitial is still up, so its closing finds the views gone.
        rig.rt.Destroy(rig.screen->GetObject());
        if (note)
            rig.rt.Destroy(note->GetObject());
        ASSERT_TRUE(rig.CloseFullScreenAd("AdsInterstitial"));
        rig.Seconds(1);
        EXPECT_EQ(rig.controller->CurrentMode(), GameMode::MusicPlayer);
        EXPECT_EQ(rig.ui->GetScreen<HomeScreen>()->IsShowing(), homeShown);
        EXPECT_FALSE(rig.History(kWoodknocker)->LastSeen);
        EXPECT_LE(rig.History(kWoodknocker)->LatestChatContent.size(), 2u);
    }
}

} // namespace

namespace {

// A history far longer than the screen (the chat table has a few characters; records repeat
// them), each record with a message of its own.
void SeedLongHistory(ChatRig& rig, int records)
{
    for (int k = 0; k < records; ++k) {
        ChatHistoryItem item;
        // 7 and 9 share no factor, so the index runs through nine characters, 0, 7, 5, 3, 1, 8, 6,
        // 4, 2, before repeating, and neighbouring rows differ.
        item.CharacterIndex = (k * 7) % 9;
        item.AddNewMessage("message " + std::to_string(k), true, false);
        rig.User().ChatHistory.push_back(item);
    }
}

// Every row on screen shows the record it is named after.
void ExpectRowsOnTheirRecords(ChatRig& rig)
{
    size_t shown = 0;
    for (ChatPreviewUIItem* row : ShownRows(rig)) {
        const std::string& name = row->GetObject()->Name();
        // Searching backwards from position 0 can match just at the start, so this tests the
        // prefix.
        ASSERT_EQ(name.rfind("_cellItem (", 0), 0u) << name;
        // The prefix is 11 characters long and the conversion stops at the bracket: "_cellItem
        // (150)" gives 150.
        const size_t k = std::stoul(name.substr(11));
        ASSERT_LT(k, rig.User().ChatHistory.size());
        // The text tells records apart where the character cannot, as characters repeat every nine
        // records.
        EXPECT_EQ(row->Data().LatestChatContent, rig.User().ChatHistory[k].LatestChatContent) << name;
        EXPECT_EQ(row->Data().CharacterIndex, rig.User().ChatHistory[k].CharacterIndex) << name;
        ++shown;
    }
    // Without this an empty list would pass, the loop having nothing to compare.
    EXPECT_GE(shown, 2u);
}

} // namespace

TEST(ChatScreenLongList, RowsFollowTheirRecordsScrollingBothWaysAndWhenAMessageArrivesWhileScrolledBack)
{
    ChatRig rig;
    SeedLongHistory(rig, 200);
    rig.screen->OnShow();
    rig.screen->StopSendNewChat();
    auto* scroll = rig.screen->_listContainer->Parent()->GetComponent<wp::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    const size_t builtAtTop = rig.screen->_chatList.size();
    EXPECT_LE(builtAtTop, 20u) << "rows are built for the viewport, not for 200 records";
    // 1 is the top and 0 the bottom. The jumps go both ways, so rows are reused from either end.
    for (float at : { 1.f, 0.6f, 0.f, 0.3f, 1.f }) {
        SCOPED_TRACE(at);
        scroll->SetVerticalNormalizedPosition(at);
        rig.Frames(2);
        ExpectRowsOnTheirRecords(rig);
    }
    // A flick down and back, a frame at a time.
    for (int i = 0; i <= 120; ++i) {
        // Runs from 1 down to 0 over 60 frames and back up over the next 60; a frame moves the
        // list by about three rows.
        scroll->SetVerticalNormalizedPosition(i <= 60 ? 1 - i / 60.f : (i - 60) / 60.f);
        rig.Frames(1);
    }
    ExpectRowsOnTheirRecords(rig);
    // Scrolling may add a few rows for those partly in view, but the number must not grow with the
    // distance scrolled.
    EXPECT_LE(rig.screen->_chatList.size(), builtAtTop + 4) << "rows are reused as the list scrolls";

    // Scrolled back in the list, a message comes in: its row goes to the top of the list, the
    // rows in view still show their own records.
    scroll->SetVerticalNormalizedPosition(0.5f);
    rig.Frames(2);
    rig.screen->SendNewRandomChat();
    rig.Frames(2);
    // The message moves its record to the front, so records before its old place shift by one and
    // rows in view must follow.
    ExpectRowsOnTheirRecords(rig);
    scroll->SetVerticalNormalizedPosition(1);
    rig.Frames(2);
    ExpectRowsOnTheirRecords(rig);
    ChatPreviewUIItem* top = ShownRows(rig).front();
    EXPECT_FALSE(top->Data().LastSeen) << "the new message's row is first";
    EXPECT_TRUE(top->_goNotRead->ActiveSelf());
    // The seeded records count as seen, so the one unread record is the one that received the
    // message.
    size_t unread = 0;
    for (auto& item : rig.User().ChatHistory)
        unread += !item.LastSeen;
    EXPECT_EQ(unread, 1u);
}

TEST(ChatScreenLongList, AnAutomationPathFindsARowOutOfViewWhereItStands)
{
    ChatRig rig;
    SeedLongHistory(rig, 200);
    rig.screen->OnShow();
    rig.screen->StopSendNewChat();
    rig.Frames(2);
    // Row 150 is far below the viewport and has not been scrolled to, so the path must find it by
    // its index.
    wp::Object* row = wp::ObjectPath::Resolve(rig.rt, "//ChatScreen//_listContainer/_cellItem (150)");
    ASSERT_NE(row, nullptr);
    auto* item = row->GetComponent<ChatPreviewUIItem>();
    EXPECT_EQ(item->Data().LatestChatContent, rig.User().ChatHistory[150].LatestChatContent);
    // Rows of 170 and the three native slots of 180 above it, 22 between them, from 16 below the
    // list's top.
    const wp::Rect list = wp::RectTransformUtility::CanvasRect(*rig.screen->_listContainer.Get());
    // 16 + 150 * 192 + 3 * 202 = 29422 units below the list's top.
    EXPECT_NEAR(wp::RectTransformUtility::CanvasRect(*row).y, list.y + 16 + 150 * (170 + 22) + 3 * (180 + 22), 0.5f);
    EXPECT_EQ(wp::ObjectPath::Resolve(rig.rt, "//ChatScreen//_cellItem (150)//_txtName"), item->_txtName->GetObject());
    // 200 records are numbered 0 to 199, so this index is one past the end.
    EXPECT_EQ(wp::ObjectPath::Resolve(rig.rt, "//ChatScreen//_cellItem (200)"), nullptr);
}
