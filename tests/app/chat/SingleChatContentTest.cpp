/*
 * Drives one chat conversation through its suggestions, free text, ads and call buttons, and
 * compares the bubbles on screen with the record kept in the user payload. Time is advanced by
 * hand: a tapped suggestion shows its typing bubble after about 0.5 s and its answer after about
 * 1.5 s, while free text is answered after about one second, so the waits are chosen to fall just
 * before or after those moments. Where persistence matters, a second rig is started on the first
 * one's data folder.
 */
#include "tests/app/chat/ChatTestRig.h"

#include "engine/core/Object.h"
#include "engine/core/Utf8.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/RectTransformUtility.h"
#include "app/ads/MRECCollapManager.h"

namespace {

using namespace chattest;

TEST(SingleChatContent, OpeningShowsTheHistoryTenSuggestionsAndAnEmptyDisabledField)
{
    ChatRig rig;
    rig.SeedHistory({ kWoodknocker });
    // Changes the record in the payload without saving it; Open reads the same payload, so the
    // line still appears. The last argument marks it as the user's.
    rig.History(kWoodknocker)->AddNewMessage("Mine", false, true);
    rig.Open(kWoodknocker);
    EXPECT_EQ(rig.Bubbles(), (std::vector<std::string> { "Hello there!", "Mine" }));
    EXPECT_EQ(rig.Shown(rig.content->_selectionChat).size(), 10u);
    EXPECT_FALSE(rig.Shows(rig.content->_btnMoreSuggestion));
    EXPECT_EQ(rig.content->_inputCustomChat->GetText(), "");
    EXPECT_FALSE(rig.content->_btnSendCustomChat->IsInteractable());
    // Outlasts the short wait and the 0.5 s scroll that follow opening; position 0 is the bottom.
    rig.Seconds(0.7);
    EXPECT_NEAR(rig.content->_historyScroll->VerticalNormalizedPosition(), 0, 1e-3) << "scrolled to the bottom";
}

TEST(SingleChatContent, ATappedSuggestionIsAnsweredAfterTypingOnRealTime)
{
    ChatRig rig;
    rig.SeedHistory({ kWoodknocker });
    rig.Open(kWoodknocker);
    rig.rt.SetTimeScale(0); // the steps run on real time
    rig.Frames(1);
    auto* suggestion = rig.Shown(rig.content->_selectionChat)[0];
    // Copied before the click, which hides the suggestion.
    const std::string line = suggestion->Message(), answer = suggestion->Respond();
    ASSERT_FALSE(answer.empty());
    // Sounds and torch events are counted from here, so those of the start-up and the opening stay
    // out.
    int64_t mark = rig.rt.Events().Next();
    rig.content->ClickSuggestChat(suggestion);
    EXPECT_FALSE(suggestion->GetObject()->ActiveSelf());
    EXPECT_EQ(rig.Bubbles().back(), line);
    EXPECT_EQ(rig.Sounds("id", "send_message", mark).size(), 1u);
    // The checks close in on the typing delay: still the user's line at 0.45 s, typing at 0.55 s,
    // the answer by 1.55 s.
    rig.Seconds(0.45);
    EXPECT_EQ(rig.Bubbles().back(), line);
    rig.Seconds(0.1);
    EXPECT_EQ(rig.Bubbles().back(), "Typing...");
    rig.Seconds(1.0);
    EXPECT_EQ(rig.Bubbles().back(), ChatBoxUIItem::InsertLineBreaks(answer, 36));
    EXPECT_EQ(rig.Sounds("id", "message", mark).size(), 1u);
    EXPECT_FALSE(rig.rt.Events().OfKind("torch", mark).empty()) << "the torch blinks with the answer";
    auto* record = rig.History(kWoodknocker);
    // Greeting, tapped line and answer make three; the typing bubble is never part of the record.
    ASSERT_EQ(record->LatestChatContent.size(), 3u);
    EXPECT_EQ(record->LatestChatContent[1], line);
    EXPECT_EQ(record->LatestChatContent[2], answer);
    EXPECT_TRUE(record->LastSeen);

    // The first rig is still running and has not quit, so the second one can find the messages
    // only if they were already written.
    ChatRig restarted(rig.DataDir());
    EXPECT_EQ(restarted.History(kWoodknocker)->LatestChatContent.size(), 3u) << "each message is saved at once";
}

TEST(SingleChatContent, FreeTextIsAnsweredAfterOneSecondAndBlankTextCannotBeSent)
{
    ChatRig rig;
    rig.SeedHistory({ kWoodknocker });
    rig.Open(kWoodknocker);
    auto* field = rig.content->_inputCustomChat.Get();
    field->SetText("   ");
    EXPECT_FALSE(rig.content->_btnSendCustomChat->IsInteractable());
    field->SetText("hello");
    EXPECT_TRUE(rig.content->_btnSendCustomChat->IsInteractable());
    // Goes through the field and the button's handler, unlike SendCustomChat, which is handed its
    // text directly.
    rig.content->ClickSendCustomChat();
    EXPECT_EQ(field->GetText(), "") << "sending empties the field";
    EXPECT_EQ(rig.Bubbles().back(), "hello");
    // Typed while the answer is still pending, to show that its arrival does not empty the field a
    // second time.
    field->SetText("half typed");
    rig.Seconds(1.05);
    EXPECT_EQ(rig.Bubbles().back(), "respond of hello");
    EXPECT_EQ(field->GetText(), "half typed") << "an arriving answer leaves what the user types";
    EXPECT_EQ(rig.History(kWoodknocker)->LatestChatContent.back(), "respond of hello");
}

TEST(SingleChatContent, AVeryLongMessageIsStoredWholeAndItsBubbleShowsItsBeginning)
{
    ChatRig rig;
    rig.SeedHistory({ kWoodknocker });
    rig.Open(kWoodknocker);
    std::string text;
    // Each piece is 11 characters, so the loop stops at 273 pieces or 3003 characters; the
    // unbroken word brings the text to 3043.
    while (text.size() < 3000)
        text += "la la land ";
    text += std::string(40, 'z'); // and an unbroken word at its end
    rig.content->SendCustomChat(text);
    const std::string shown = rig.Bubbles().back();
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(shown.substr(0, 11), "la la land ");
    EXPECT_EQ(shown.substr(shown.size() - 3), "...") << "cut where the bubble ends";
    EXPECT_LE(wp::CountCodePoints(shown), static_cast<size_t>(ChatBoxUIItem::MaxShownLength + 3 + 40));
    // Walks the bubble line by line. After the last line find returns npos, min turns that into
    // the text's size, and from then moves past the end and stops the loop.
    for (size_t from = 0, to; from < shown.size(); from = to + 1) {
        to = std::min(shown.find('\n', from), shown.size());
        EXPECT_LE(wp::CountCodePoints(shown.substr(from, to - from)), 37u) << "every line fits the bubble";
    }
    rig.Seconds(1.1);
    // The user's text is second to last, since its answer has been stored after it.
    EXPECT_EQ(rig.History(kWoodknocker)->LatestChatContent.end()[-2], text) << "the record keeps all of it";
    EXPECT_EQ(rig.History(kWoodknocker)->LatestChatContent.back(), "respond of " + text);
}

TEST(SingleChatContent, TwoQuickMessagesGetTwoAnswerBubbles)
{
    ChatRig rig;
    rig.SeedHistory({ kWoodknocker });
    rig.Open(kWoodknocker);
    rig.content->SendCustomChat("one");
    // The first answer is still pending when the second message goes out, so the two waits
    // overlap.
    rig.Seconds(0.2);
    rig.content->SendCustomChat("two");
    rig.Seconds(1.5);
    auto bubbles = rig.Bubbles();
    ASSERT_GE(bubbles.size(), 4u);
    // Exactly one of each shows that the second message neither replaced the first answer nor
    // repeated it.
    EXPECT_EQ(std::count(bubbles.begin(), bubbles.end(), "respond of one"), 1);
    EXPECT_EQ(std::count(bubbles.begin(), bubbles.end(), "respond of two"), 1);
}

TEST(SingleChatContent, EveryTappedSuggestionGetsItsAnswerInOrderHoweverQuickTheTaps)
{
    // Before the first "Typing...", while it shows, just before its answer.
    for (double gap : { 0.2, 1.0, 1.45 }) {
        SCOPED_TRACE(gap);
        ChatRig rig;
        rig.SeedHistory({ kWoodknocker });
        rig.Open(kWoodknocker);
        rig.Frames(1);
        // Taken once, before any click: the first click hides shown[0], and a new list would then
        // begin with another suggestion.
        auto shown = rig.Shown(rig.content->_selectionChat);
        ASSERT_GE(shown.size(), 2u);
        ChatBoxUIItem* first = shown[0];
        ChatBoxUIItem* second = shown[1];
        const std::string answer1 = first->Respond(), answer2 = second->Respond();
        const std::string line1 = first->Message(), line2 = second->Message();
        rig.content->ClickSuggestChat(first);
        rig.Seconds(gap);
        rig.content->ClickSuggestChat(second);
        rig.Seconds(3);

        auto bubbles = rig.Bubbles();
        EXPECT_EQ(std::count(bubbles.begin(), bubbles.end(), "Typing..."), 0) << "no answer left typing";
        // Gives the first position of the wrapped text, or bubbles.size() when it is absent. That
        // is why the answers are asserted to be present before positions are compared; a missing
        // line1 would fail its comparison by itself.
        auto at = [&](const std::string& text) {
            return std::find(bubbles.begin(), bubbles.end(), ChatBoxUIItem::InsertLineBreaks(text, 36)) - bubbles.begin();
        };
        ASSERT_LT(at(answer1), static_cast<long>(bubbles.size()));
        ASSERT_LT(at(answer2), static_cast<long>(bubbles.size()));
        EXPECT_LT(at(line1), at(answer1));
        EXPECT_LT(at(answer1), at(answer2)) << "the answers in the order of the questions";
        // The record keeps the text without line breaks, so it is searched for the raw strings.
        const auto& stored = rig.History(kWoodknocker)->LatestChatContent;
        auto storedAt = [&](const std::string& text) { return std::find(stored.begin(), stored.end(), text) - stored.begin(); };
        ASSERT_LT(storedAt(answer1), static_cast<long>(stored.size())) << "the first answer is stored";
        ASSERT_LT(storedAt(answer2), static_cast<long>(stored.size()));
        EXPECT_LT(storedAt(line1), storedAt(line2));
        EXPECT_LT(storedAt(answer1), storedAt(answer2));
    }
}

TEST(SingleChatContent, LeavingBeforeTheAnswerDropsItAndTheRowShowsUnread)
{
    // With interstitials not filling, the test has no full-screen ad to close after going back.
    ChatRig rig({}, { { "ads.interstitial.fill", false } });
    rig.SeedHistory({ kWoodknocker, kCheddarzoom });
    rig.screen->OnShow();
    rig.Open(kWoodknocker);
    auto* suggestion = rig.Shown(rig.content->_selectionChat)[0];
    rig.content->ClickSuggestChat(suggestion);
    rig.content->ClickBack();
    rig.Seconds(0.2);
    // Another conversation opens before the old steps were due: nothing of them shows here.
    rig.Open(kCheddarzoom);
    // Long enough to pass both the typing and the answer moment of the abandoned suggestion.
    rig.Seconds(2);
    for (auto& text : rig.Bubbles())
        EXPECT_NE(text, "Typing...");
    // The greeting and the tapped line remain.
    EXPECT_EQ(rig.History(kWoodknocker)->LatestChatContent.size(), 2u) << "the suggestion's answer was dropped";
    EXPECT_FALSE(rig.History(kWoodknocker)->LastSeen);
}

TEST(SingleChatContent, AFreeTextAnswerToAClosedConversationIsStoredAsUnread)
{
    ChatRig rig;
    rig.SeedHistory({ kWoodknocker, kCheddarzoom });
    rig.screen->OnShow();
    rig.Open(kWoodknocker);
    // Unlike a suggestion's answer, a free-text answer survives leaving: it goes into the record
    // it belongs to, even though another conversation is open when it falls due.
    rig.content->SendCustomChat("are you there");
    rig.Open(kCheddarzoom);
    rig.Seconds(1.5);
    for (auto& text : rig.Bubbles())
        EXPECT_NE(text, "respond of are you there") << "shown only in its own conversation";
    auto* record = rig.History(kWoodknocker);
    EXPECT_EQ(record->LatestChatContent.back(), "respond of are you there");
    EXPECT_FALSE(record->LastSeen);
}

TEST(SingleChatContent, MoreSuggestionsAfterTheLastOneIsUsed)
{
    ChatRig rig;
    rig.SeedHistory({ kWoodknocker });
    rig.Open(kWoodknocker);
    // The list is built once before the loop, so hiding suggestions along the way does not disturb
    // it. The button is checked before each click, while at least one suggestion is left.
    for (auto* s : rig.Shown(rig.content->_selectionChat)) {
        EXPECT_FALSE(rig.Shows(rig.content->_btnMoreSuggestion));
        rig.content->ClickSuggestChat(s);
    }
    EXPECT_TRUE(rig.Shows(rig.content->_btnMoreSuggestion));
    rig.content->ClickMoreSuggestion();
    rig.CloseFullScreenAd("AdsInterstitial");
    rig.Seconds(0.5);
    EXPECT_EQ(rig.Shown(rig.content->_selectionChat).size(), 10u);
    EXPECT_FALSE(rig.Shows(rig.content->_btnMoreSuggestion));
    rig.Seconds(3);
    // The greeting, ten lines and up to ten answers could add up to 21 entries, and the record
    // must still keep to its limit.
    EXPECT_LE(rig.History(kWoodknocker)->LatestChatContent.size(), static_cast<size_t>(ChatHistoryItem::MAX_MESSAGE));
}

TEST(SingleChatContent, CallButtonsForFreeLockedAndMissingCallers)
{
    ChatRig rig({}, { { "ads.rewarded.fill", true }, { "ads.rewarded.earn", true } });
    rig.SeedHistory({ kWoodknocker, kCheddarzoom, kDrizzlewump });
    struct Case {
        int character;
        bool call, ads;
    };
    for (auto c : { Case { kWoodknocker, true, false }, Case { kCheddarzoom, false, true }, Case { kDrizzlewump, false, false } }) {
        SCOPED_TRACE(c.character);
        // The same view is reused for the three characters, so each opening has to set both
        // buttons afresh.
        rig.Open(c.character);
        EXPECT_EQ(rig.Shows(rig.content->_btnCall), c.call);
        EXPECT_EQ(rig.Shows(rig.content->_btnCallAds), c.ads);
    }

    rig.Open(kCheddarzoom);
    rig.Seconds(3); // the rewarded ad loads
    rig.content->ClickCallAds();
    // The reward comes while the ad plays; the user closes it afterwards.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Shows(rig.content->_btnCall); }, 15));
    rig.CloseFullScreenAd("AdsRewarded");
    rig.Seconds(1);
    EXPECT_TRUE(rig.Shows(rig.content->_btnCall));
    EXPECT_FALSE(rig.Shows(rig.content->_btnCallAds));

    ChatRig restarted(rig.DataDir());
    auto& unlocked = restarted.User().UnlockedCallCharacter;
    // Looks for caller 5, the number the unlock is stored under, not for chat character 4.
    EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), 5), unlocked.end()) << "the unlock survives a kill";
    restarted.Open(kCheddarzoom);
    EXPECT_TRUE(restarted.Shows(restarted.content->_btnCall));
}

TEST(SingleChatContent, WhileTheCollapsibleMrecIsOpenTheSuggestionsAndTheFieldRiseAboveIt)
{
    ChatRig rig;
    rig.SeedHistory({ kWoodknocker });
    rig.Open(kWoodknocker);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.adsManager->IsMrecLoaded(); }, 5));
    wp::Object* shelf = rig.Find("Suggestions");
    wp::Object* bar = rig.Find("InputBar");
    ASSERT_TRUE(shelf && bar);
    // The list's MREC, shown meanwhile at its custom place, would lift them too: at rest is
    // without any MREC.
    rig.adsManager->HideMRECs();
    // Gives the layout time to settle before the resting places are measured.
    rig.Seconds(0.5);
    const wp::Rect shelfAtRest = wp::RectTransformUtility::CanvasRect(*shelf);
    const wp::Rect barAtRest = wp::RectTransformUtility::CanvasRect(*bar);
    auto* collap = &MRECCollapManager::Get();
    collap->ShowCollap();
    rig.Seconds(0.5);
    ASSERT_TRUE(collap->IsOpen());
    const wp::Rect lifted = wp::RectTransformUtility::CanvasRect(*bar);
    // y grows downwards, so the field's lower edge must not lie below the top of the covered area.
    EXPECT_LE(lifted.y + lifted.h, MRECCollapManager::CoveredTop()) << "the field is clear of the MREC and its close button";
    // The gap between shelf and field must not change. With a shelf at y 100, 50 high, and a field
    // at 160, the gap is 10; a field lifted to 60 then needs the shelf's lower edge at 50.
    EXPECT_NEAR(wp::RectTransformUtility::CanvasRect(*shelf).y + shelfAtRest.h, lifted.y - (barAtRest.y - shelfAtRest.y - shelfAtRest.h), 0.5)
        << "the shelf stays right above the field";
    // A suggestion can be tapped through the touch routing while the MREC is open.
    auto* suggestion = rig.Shown(rig.content->_selectionChat)[0];
    const std::string line = suggestion->Message();
    rig.Tap(suggestion->GetObject());
    EXPECT_EQ(rig.Bubbles().back(), line);
    // Collapsed after its life time: everything is back in its place.
    rig.Seconds(MRECCollapManager::LifeTime());
    EXPECT_FALSE(collap->IsOpen());
    // Compared exactly, so that no rest of the lift remains.
    EXPECT_EQ(wp::RectTransformUtility::CanvasRect(*bar).y, barAtRest.y);
    EXPECT_EQ(wp::RectTransformUtility::CanvasRect(*shelf).y, shelfAtRest.y);
}

} // namespace
