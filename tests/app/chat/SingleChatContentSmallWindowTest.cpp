// The conversation drawn into a 540x960 window (half the canvas): text measured with the real
// fonts, the collapsible MREC open over the bottom.
#include "tests/app/chat/ChatTestRig.h"

#include "app/ads/MRECCollapClearance.h"
#include "app/ads/MRECCollapManager.h"
#include "engine/core/Object.h"
#include "engine/render/DrawingServices.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"

#include <memory>

namespace {

using namespace chattest;

constexpr int kWidth = 540, kHeight = 960;

// How long a change takes to settle: the 0.05 s wait and the 0.5 s scroll to the bottom.
constexpr double kScrollSettles = 0.6;

class SmallWindowChatRig : public ChatRig {
public:
    SmallWindowChatRig()
    {
        drawing = std::make_unique<wp::DrawingServices>(rt, *renderer);
        wp::UiSystem::Find(rt)->SetScreenSize(kWidth, kHeight);
        Frames(1);
    }
    ~SmallWindowChatRig() { drawing.reset(); }

    // A longer conversation than the history shows, so it has to scroll to show its end.
    void OpenLongConversation()
    {
        ChatHistoryItem item;
        item.CharacterIndex = kWoodknocker;
        for (int k = 0; k < 12; ++k)
            item.AddNewMessage("Older line number " + std::to_string(k), true, k % 2 == 1);
        User().ChatHistory.push_back(item);
        user->SaveData();
        Open(kWoodknocker);
        Seconds(kScrollSettles);
    }

    void OpenMrec()
    {
        ASSERT_TRUE(RunUntil([&] { return adsManager->IsMrecLoaded(); }, 5));
        collap = &MRECCollapManager::Get();
        collap->ShowCollap();
        Seconds(0.5);
        ASSERT_TRUE(collap->IsOpen());
        ASSERT_GT(Find("_goSubContent")->GetComponent<MRECCollapClearance>()->Lift(), 0);
    }

    // The part of the history that can be seen: its scroll view, down to where the lifted
    // suggestions start.
    wp::Rect VisibleHistory() const
    {
        wp::Rect view = wp::RectTransformUtility::CanvasRect(*content->_historyScroll->GetObject());
        wp::Rect shelf = wp::RectTransformUtility::CanvasRect(*Find("Suggestions"));
        const float bottom = std::min(view.y + view.h, shelf.y);
        return { view.x, view.y, view.w, bottom - view.y };
    }

    // The newest bubble of the history, as drawn (its picture, padding included).
    wp::Object* NewestBubble() const
    {
        wp::Object* newest = nullptr;
        for (auto& child : content->_chatContainer->Children())
            if (child->ActiveSelf() && child->GetComponent<ChatBoxUIItem>())
                newest = child.get();
        return newest ? newest->FindDescendant("Bubble") : nullptr;
    }

    std::unique_ptr<wp::Renderer> renderer { wp::Renderer::ForSurface(kWidth, kHeight) };
    std::unique_ptr<wp::DrawingServices> drawing;
    MRECCollapManager* collap { nullptr };
};

::testing::AssertionResult FullyInside(const wp::Object* object, const wp::Rect& area)
{
    if (!object)
        return ::testing::AssertionFailure() << "no such object";
    const wp::Rect r = wp::RectTransformUtility::CanvasRect(*object);
    const float eps = 0.5f;
    if (r.x >= area.x - eps && r.y >= area.y - eps && r.x + r.w <= area.x + area.w + eps && r.y + r.h <= area.y + area.h + eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << object->Name() << " at y " << r.y << ".." << r.y + r.h << ", x " << r.x << ".."
                                         << r.x + r.w << " is not inside the visible history y " << area.y << ".."
                                         << area.y + area.h << ", x " << area.x << ".." << area.x + area.w;
}

TEST(ChatAtSmallWindow, WithTheMrecOpenTheNewestLineAndTheTypingMarkStayInView)
{
    SmallWindowChatRig rig;
    rig.OpenLongConversation();
    rig.OpenMrec();
    EXPECT_TRUE(FullyInside(rig.NewestBubble(), rig.VisibleHistory())) << "opening the MREC keeps the end in view";

    auto* suggestion = rig.Shown(rig.content->_selectionChat)[0];
    const std::string answer = suggestion->Respond();
    rig.Tap(suggestion->GetObject());
    ChatBoxUIItem* mine = rig.Shown(rig.content->_userChat).back();
    // The typing bubble follows the user's line before its scroll has quite ended.
    rig.Seconds(SingleChatContent::kTypingDelay + kScrollSettles);
    ASSERT_EQ(rig.Bubbles().back(), "Typing...");
    EXPECT_TRUE(FullyInside(mine->GetObject()->FindDescendant("Bubble"), rig.VisibleHistory())) << "the user's line";
    EXPECT_TRUE(FullyInside(rig.NewestBubble(), rig.VisibleHistory())) << "the typing bubble";
    auto* typing = rig.Shown(rig.content->_botChat).back()->_goTyping.Get();
    ASSERT_TRUE(typing && typing->ActiveInHierarchy());
    EXPECT_TRUE(FullyInside(typing, rig.VisibleHistory())) << "the typing mark";

    // The answer pops in (0.5 s) and then the history scrolls.
    rig.Seconds(SingleChatContent::kSuggestionAnswerDelay - SingleChatContent::kTypingDelay + 0.5 + kScrollSettles);
    ASSERT_EQ(rig.Bubbles().back(), ChatBoxUIItem::InsertLineBreaks(answer, 36));
    EXPECT_TRUE(FullyInside(rig.NewestBubble(), rig.VisibleHistory())) << "the answer";

    ASSERT_TRUE(rig.collap->IsOpen());

    // Opened again (it collapses after its life time): a free-text answer.
    rig.collap->ShowCollap();
    rig.content->SendCustomChat("and one more thing to say here");
    rig.Seconds(SingleChatContent::kFreeTextAnswerDelay + 0.5 + kScrollSettles);
    ASSERT_EQ(rig.Bubbles().back(), ChatBoxUIItem::InsertLineBreaks("respond of and one more thing to say here", 36));
    EXPECT_TRUE(FullyInside(rig.NewestBubble(), rig.VisibleHistory())) << "a free-text answer";
    ASSERT_TRUE(rig.collap->IsOpen());

    // Collapsed: the history has its whole height again and still ends with the newest line.
    const wp::Rect shortened = rig.VisibleHistory();
    rig.RunUntil([&] { return !rig.collap->IsOpen(); }, MRECCollapManager::LifeTime() + 1);
    rig.Seconds(0.5);
    const wp::Rect full = rig.VisibleHistory();
    EXPECT_GT(full.h, shortened.h + 100);
    EXPECT_TRUE(FullyInside(rig.NewestBubble(), full));
}

TEST(ChatAtSmallWindow, AReaderScrolledBackKeepsTheOlderLinesWhenTheMrecOpens)
{
    SmallWindowChatRig rig;
    rig.OpenLongConversation();
    rig.content->_historyScroll->SetVerticalNormalizedPosition(1);
    rig.Frames(1);
    wp::Object* first = nullptr;
    for (auto& child : rig.content->_chatContainer->Children())
        if (!first && child->ActiveSelf() && child->GetComponent<ChatBoxUIItem>())
            first = child.get();
    ASSERT_NE(first, nullptr);
    const float before = wp::RectTransformUtility::CanvasRect(*first).y;
    rig.OpenMrec();
    EXPECT_NEAR(wp::RectTransformUtility::CanvasRect(*first).y, before, 0.5) << "the history's top stays where it was";
    EXPECT_TRUE(FullyInside(first, rig.VisibleHistory()));
}

// Counts the pixel rows of area (canvas units) that hold a pixel near white.
int RowsWithWhiteInk(SmallWindowChatRig& rig, const wp::Rect& area)
{
    rig.drawing->Frames().Draw(rig.rt);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!rig.renderer->ReadPixels(rgba, w, h))
        return -1;
    const wp::Rect px = wp::UiSystem::Find(rig.rt)->CanvasToScreen(area);
    int rows = 0;
    for (int y = std::max(0, int(px.y)); y < std::min(h, int(px.y + px.h)); ++y) {
        bool ink = false;
        for (int x = std::max(0, int(px.x)); x < std::min(w, int(px.x + px.w)) && !ink; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            ink = p[0] > 225 && p[1] > 225 && p[2] > 225;
        }
        rows += ink ? 1 : 0;
    }
    return rows;
}

TEST(ChatAtSmallWindow, AOneLineMessageIsDrawnWholeInItsBubble)
{
    SmallWindowChatRig rig;
    rig.SeedHistory({ kWoodknocker });
    rig.Open(kWoodknocker);
    rig.content->SendCustomChat("Your flower is pretty!");
    rig.Seconds(kScrollSettles);
    auto* mine = rig.Shown(rig.content->_userChat).back();
    ASSERT_EQ(mine->_txtMessage->GetText(), "Your flower is pretty!");
    // The last fifth of the line ("etty!"): in the user's bubble the ink is white on purple.
    const wp::Rect text = wp::RectTransformUtility::CanvasRect(*mine->_txtMessage->GetObject());
    const wp::Rect tail { text.x + text.w * 0.8f, text.y, text.w * 0.2f, text.h };
    EXPECT_GE(RowsWithWhiteInk(rig, tail), 6) << "the end of the line is drawn on the line itself";
}

} // namespace
