#include "engine/automation/ObjectPath.h"
#include "engine/core/Runtime.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RecycledList.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "tests/support/UiBuild.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace wp;
using namespace wp::test;

namespace {

// What an ad slot that got no ad does: it keeps itself switched off.
struct GivesUp : Component {
    bool gaveUp { false };
    void OnEnable() override
    {
        if (gaveUp)
            GetObject()->SetActive(false);
    }
};

// Two lists of the same items side by side: one that builds every row (the reference layout) and
// one that builds only the rows near its viewport. Items are rows of 100 with an ad slot of 60
// after every fifth, spacing 10, padding 16 above and 24 below, in a viewport of 1000.
struct ListRig {
    struct Item {
        bool slot;
        std::string text;
    };

    Runtime rt;
    Object* canvas { MakeCanvas(rt) };
    std::vector<Item> items;
    // What each built object shows, as its binding left it.
    std::map<const Object*, std::string> shown;
    ScrollRect* scroll { nullptr };
    RecycledList* list { nullptr };
    ScrollRect* fullScroll { nullptr };
    Object* full { nullptr };

    Object* Content(Object* viewport, ScrollRect*& s)
    {
        viewport->AddComponent<Image>();
        viewport->AddComponent<RectMask>();
        s = viewport->AddComponent<ScrollRect>();
        Object* content = rt.CreateObject("Content", viewport);
        Transform& t = content->GetTransform();
        t.anchorMin = { 0, 1 };
        t.anchorMax = { 1, 1 };
        t.pivot = { 0.5f, 1 };
        t.sizeDelta = { 0, 0 };
        auto* column = content->AddComponent<VerticalLayoutGroup>();
        column->SetSpacing(10);
        column->SetPadding({ 0, 0, 16, 24 });
        column->SetChildControlSize(true, true);
        column->SetChildForceExpand(true, false);
        content->AddComponent<ContentSizeFitter>()->SetVerticalFit(FitMode::PreferredSize);
        s->SetContent(content);
        return content;
    }
    Object* Make(Object* parent, bool slot)
    {
        Object* o = rt.CreateObject("made", parent);
        o->AddComponent<LayoutElement>()->SetPreferredHeight(slot ? 60 : 100);
        if (slot)
            o->AddComponent<GivesUp>();
        return o;
    }
    std::string NameOf(size_t i) const { return (items[i].slot ? "Slot (" : "Row (") + items[i].text + ")"; }

    // n rows; a slot after every fifth.
    void Fill(int n)
    {
        for (int i = 0; i < n; ++i) {
            items.push_back({ false, std::to_string(i) });
            if ((i + 1) % 5 == 0)
                items.push_back({ true, std::to_string(i / 5) });
        }
    }
    void Build()
    {
        Object* content = Content(MakeRect(rt, canvas, "List", { 0, 200, 540, 1000 }), scroll);
        list = content->AddComponent<RecycledList>();
        list->SetSource({ .count = [this] { return items.size(); },
            .kind = [this](size_t i) { return items[i].slot ? 1 : 0; },
            .key = [this](size_t i) { return std::hash<std::string> {}(NameOf(i)); },
            .make = [this](Object* parent, int kind) { return Make(parent, kind == 1); },
            .bind = [this](Object* o, size_t i) { shown[o] = items[i].text; },
            .name = [this](size_t i) { return NameOf(i); },
            .keep = {} });
        RebuildFull();
        Frame();
    }
    void RebuildFull()
    {
        if (!full)
            full = Content(MakeRect(rt, canvas, "Full", { 540, 200, 540, 1000 }), fullScroll);
        for (auto& c : full->Children())
            rt.Destroy(c.get());
        rt.Step(0);
        for (size_t i = 0; i < items.size(); ++i)
            Make(full, items[i].slot)->SetName(NameOf(i));
    }
    void Frame() { rt.Step(1.0 / 60); }
    void ScrollTo(float position)
    {
        scroll->SetVerticalNormalizedPosition(position);
        fullScroll->SetVerticalNormalizedPosition(position);
        Frame();
    }
    float Height(Object* o) const { return RectTransformUtility::CanvasRect(*o).h; }

    // Every built row that is switched on shows the item it is named after, where the full list
    // has that item; the items the viewport shows are all built.
    void ExpectLikeTheFullList()
    {
        ASSERT_FLOAT_EQ(Height(list->GetObject()), Height(full));
        const Rect view = RectTransformUtility::CanvasRect(*list->GetObject()->Parent());
        size_t visible = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            const Object* reference = full->Children()[i].get();
            Rect r = RectTransformUtility::CanvasRect(*reference);
            r.x -= 540;
            const bool inView = r.y + r.h > view.y && r.y < view.y + view.h;
            Object* o = list->Bound(i);
            if (!reference->ActiveSelf()) {
                EXPECT_TRUE(!o || !o->ActiveSelf()) << NameOf(i) << " keeps itself hidden";
                continue;
            }
            if (!o) {
                EXPECT_FALSE(inView) << NameOf(i) << " is in view but not built";
                continue;
            }
            visible += inView;
            EXPECT_TRUE(o->ActiveSelf());
            EXPECT_EQ(o->Name(), NameOf(i));
            EXPECT_EQ(shown[o], items[i].text) << NameOf(i);
            const Rect at = RectTransformUtility::CanvasRect(*o);
            EXPECT_NEAR(at.y, r.y, 0.01f) << NameOf(i);
            EXPECT_NEAR(at.h, r.h, 0.01f) << NameOf(i);
            EXPECT_NEAR(at.x, r.x, 0.01f) << NameOf(i);
            EXPECT_NEAR(at.w, r.w, 0.01f) << NameOf(i);
        }
        EXPECT_GT(visible, 0u);
    }
};

class RecycledListTest : public ::testing::Test, protected ListRig { };

} // namespace

TEST_F(RecycledListTest, BuiltRowsStandWhereTheFullListPutsThemAndShowTheirItemsScrollingBothWays)
{
    Fill(300);
    Build();
    for (float at : { 1.f, 0.9f, 0.5f, 0.123f, 0.f, 0.37f, 0.8f, 1.f }) {
        SCOPED_TRACE(at);
        ScrollTo(at);
        ExpectLikeTheFullList();
    }
    // Dragged through the list a frame at a time, each way.
    for (float step : { -0.003f, 0.003f }) {
        float at = step < 0 ? 1.f : 0.f;
        for (int i = 0; i < 340; ++i) {
            at = std::clamp(at + step, 0.f, 1.f);
            ScrollTo(at);
            if (i % 37 == 0)
                ExpectLikeTheFullList();
        }
    }
}

TEST_F(RecycledListTest, TheRowsBuiltDoNotGrowWithTheList)
{
    std::vector<size_t> built;
    for (int n : { 20, 200, 2000 }) {
        SCOPED_TRACE(n);
        // A list of each length in a runtime of its own, scrolled to the end and back.
        ListRig local;
        local.Fill(n);
        local.Build();
        for (float at : { 1.f, 0.75f, 0.5f, 0.25f, 0.f, 0.5f, 1.f })
            local.ScrollTo(at);
        for (int i = 0; i < 200; ++i)
            local.ScrollTo(1 - i / 200.f);
        built.push_back(local.list->BuiltCount());
        EXPECT_LE(local.list->BuiltCount(), 20u);
    }
    EXPECT_EQ(built[1], built[2]) << "200 and 2,000 rows build as many row objects";
    EXPECT_LE(built[0], built[1]);
}

TEST_F(RecycledListTest, AnItemArrivingAtTheTopWhileScrolledDownKeepsEveryRowOnItsItem)
{
    Fill(100);
    Build();
    ScrollTo(0.5f);
    std::map<std::string, const Object*> before;
    for (size_t i = 0; i < items.size(); ++i)
        if (Object* o = list->Bound(i))
            before[NameOf(i)] = o;
    items.insert(items.begin(), { false, "new" });
    list->Refresh();
    RebuildFull();
    Frame();
    // The content grew by a row above: the rows in view are the same items, moved down by one.
    for (size_t i = 0; i < items.size(); ++i) {
        if (Object* o = list->Bound(i); o && before.contains(NameOf(i))) {
            EXPECT_EQ(o, before[NameOf(i)]) << NameOf(i) << " stays on its object";
        }
    }
    fullScroll->SetVerticalNormalizedPosition(scroll->VerticalNormalizedPosition());
    Frame();
    ExpectLikeTheFullList();
    ScrollTo(1);
    ExpectLikeTheFullList();
    EXPECT_EQ(shown[list->Bound(0)], "new");
    // Items taken out at the end give their rows back.
    items.resize(3);
    list->Refresh();
    RebuildFull();
    ScrollTo(0);
    ExpectLikeTheFullList();
    size_t on = 0;
    for (auto& c : list->GetObject()->Children())
        on += c->ActiveSelf() && c->GetComponent<LayoutElement>() && c->Name() != "RecycledAbove" && c->Name() != "RecycledBelow";
    EXPECT_EQ(on, 3u);
}

TEST_F(RecycledListTest, APathToARowOutOfViewBuildsItWhereItStands)
{
    Fill(500);
    Build();
    ScrollTo(1);
    const size_t far = 450; // row "375" with the slots before it
    ASSERT_EQ(NameOf(far), "Row (375)");
    ASSERT_EQ(list->Bound(far), nullptr);
    Object* found = ObjectPath::Resolve(rt, "//List/Content/Row (375)");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, list->Bound(far));
    EXPECT_EQ(shown[found], "375");
    EXPECT_EQ(ObjectPath::Resolve(rt, "//List//Row (375)"), found) << "at any depth too";
    EXPECT_EQ(ObjectPath::Resolve(rt, "//List//Row (9999)"), nullptr);
    Rect r = RectTransformUtility::CanvasRect(*full->Children()[far]);
    fullScroll->SetVerticalNormalizedPosition(1);
    Frame();
    r = RectTransformUtility::CanvasRect(*full->Children()[far]);
    const Rect at = RectTransformUtility::CanvasRect(*found);
    EXPECT_NEAR(at.y, r.y, 0.01f);
    EXPECT_NEAR(at.h, r.h, 0.01f);
    EXPECT_NEAR(at.x + 540, r.x, 0.01f);
    ExpectLikeTheFullList();
    // Asked-for rows stay few, and scrolling to one keeps it.
    for (int k = 0; k < 30; ++k)
        ObjectPath::Resolve(rt, "//List/Content/Row (" + std::to_string(100 + k) + ")");
    EXPECT_LE(list->BuiltCount(), 30u);
    const size_t built = list->BuiltCount();
    ScrollTo(0);
    ExpectLikeTheFullList();
    EXPECT_LE(list->BuiltCount(), built + 20);
}

// An object that switches itself off (an ad slot that got no ad) takes no room, as it takes none
// in a list that builds every row; switched on again, it takes its room back. Once scrolled away
// it goes, and its item keeps taking no room without being built again.
TEST_F(RecycledListTest, AnItemThatHidesItselfTakesNoRoom)
{
    Fill(100);
    Build();
    ScrollTo(1);
    const size_t slot = 5; // the first slot, after five rows
    ASSERT_TRUE(items[slot].slot);
    ASSERT_NE(list->Bound(slot), nullptr);
    const float height = Height(list->GetObject());
    auto hide = [&](bool hidden) {
        list->Bound(slot)->GetComponent<GivesUp>()->gaveUp = hidden;
        list->Bound(slot)->SetActive(!hidden);
        full->Children()[slot]->SetActive(!hidden);
        Frame();
    };
    hide(true);
    EXPECT_FLOAT_EQ(Height(list->GetObject()), height - 70);
    ExpectLikeTheFullList();
    hide(false);
    EXPECT_FLOAT_EQ(Height(list->GetObject()), height);
    ExpectLikeTheFullList();

    hide(true);
    const size_t built = list->BuiltCount();
    ScrollTo(0);
    ExpectLikeTheFullList();
    ScrollTo(1);
    ExpectLikeTheFullList();
    EXPECT_EQ(list->Bound(slot), nullptr) << "not built again";
    for (size_t i = 0; i < items.size(); ++i)
        if (auto* gives = list->Bound(i) ? list->Bound(i)->GetComponent<GivesUp>() : nullptr)
            EXPECT_FALSE(gives->gaveUp) << NameOf(i) << " got the object that gave up";
    EXPECT_LE(list->BuiltCount(), built);
}
