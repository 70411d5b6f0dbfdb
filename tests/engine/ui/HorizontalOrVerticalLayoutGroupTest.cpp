/*
 * Lays out small trees on a test canvas and checks the resulting canvas rectangles, with y running
 * down. The layout tests set up groups, elements or fitters first, then let a layout pass run,
 * either by stepping a frame or by forcing a rebuild of one subtree, and read the rectangles
 * afterwards; read earlier, they would still show the old placement. The final test leaves layout
 * aside and checks how Template names and counts what it creates.
 */
#include "engine/core/Runtime.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Template.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "tests/support/UiBuild.h"

#include <gtest/gtest.h>

using namespace wp;
using namespace wp::test;

namespace {

class LayoutTest : public ::testing::Test {
protected:
    Runtime rt;
    Object* canvas { MakeCanvas(rt) };
    void Frame() { rt.Step(1.0 / 60); }
    Rect RectOf(Object* o) { return RectTransformUtility::CanvasRect(*o); }
};

} // namespace

TEST_F(LayoutTest, RowsClonedIntoAListLandBelowEachOtherAndTheListGrowsToFitThem)
{
    // A list as views build it: content hanging from the top of its viewport, a column that sets
    // the rows' widths but keeps their own heights, and a fitter that grows the content.
    Object* viewport = MakeRect(rt, canvas, "Viewport", { 40, 300, 1000, 1200 });
    Object* content = rt.CreateObject("Content", viewport);
    // Stretched across the viewport's width and pinned to its top edge; with the pivot there too,
    // added height extends downwards.
    content->GetTransform().anchorMin = { 0, 1 };
    content->GetTransform().anchorMax = { 1, 1 };
    content->GetTransform().pivot = { 0.5f, 1 };
    content->GetTransform().sizeDelta = { 0, 0 };
    auto* column = content->AddComponent<VerticalLayoutGroup>();
    // Left, right, top, bottom, as the expected rectangles below show.
    column->SetPadding({ 10, 30, 20, 40 });
    column->SetSpacing(8);
    // Width is controlled and expanded, so the rows' own 300 gives way to 960; height is neither,
    // so their 150 stays.
    column->SetChildControlSize(true, false);
    column->SetChildForceExpand(true, false);
    content->AddComponent<ContentSizeFitter>()->SetVerticalFit(FitMode::PreferredSize);

    Template row("Row", [this](Object* parent) {
        Object* r = rt.CreateObject("Row", parent);
        r->GetTransform().sizeDelta = { 300, 150 };
        r->AddComponent<Image>();
        MakeRect(rt, r, "Label", { 0, 0, 100, 50 })->AddComponent<Text>();
        return r;
    });
    std::vector<Object*> rows;
    for (int i = 0; i < 3; ++i)
        rows.push_back(row.Clone(rt, content));
    EXPECT_EQ(rows[0]->Name(), "Row (0)");
    EXPECT_EQ(rows[2]->Name(), "Row (2)");
    EXPECT_EQ(row.CloneCount(), 3);

    Frame(); // the layout pass runs at the end of the frame
    for (int i = 0; i < 3; ++i) {
        Rect r = RectOf(rows[static_cast<size_t>(i)]);
        EXPECT_NEAR(r.x, 40 + 10, 1e-3) << i;
        EXPECT_NEAR(r.w, 1000 - 10 - 30, 1e-3) << i;
        // The third row, for example, starts at 300 + 20 + 2 × 158 = 636.
        EXPECT_NEAR(r.y, 300 + 20 + i * (150 + 8), 1e-3) << i;
        EXPECT_NEAR(r.h, 150, 1e-3) << i;
    }
    EXPECT_NEAR(RectOf(content).h, 20 + 3 * 150 + 2 * 8 + 40, 1e-3);

    // An inactive row leaves no gap; an ignored one is not moved.
    rows[1]->SetActive(false);
    Object* floating = row.Clone(rt, content);
    floating->AddComponent<LayoutElement>()->SetIgnoreLayout(true);
    Frame();
    // The third row moves up into the second slot, at 478.
    EXPECT_NEAR(RectOf(rows[2]).y, 300 + 20 + 158, 1e-3);
    EXPECT_NEAR(RectOf(content).h, 20 + 2 * 150 + 8 + 40, 1e-3);
    // Numbering goes on from the three earlier clones, whether or not they are active.
    EXPECT_EQ(floating->Name(), "Row (3)");
}

TEST_F(LayoutTest, ARowSharesSpareWidthByFlexibilityAndAlignsWhenNothingStretches)
{
    Object* bar = MakeRect(rt, canvas, "Bar", { 0, 0, 1000, 100 });
    auto* rowGroup = bar->AddComponent<HorizontalLayoutGroup>();
    rowGroup->SetSpacing(10);
    // With expansion off, spare width is shared by the elements' flexible widths alone.
    rowGroup->SetChildForceExpand(false, false);
    auto add = [&](const char* name, float preferred, float flexible) {
        Object* o = rt.CreateObject(name, bar);
        auto* e = o->AddComponent<LayoutElement>();
        e->SetPreferredWidth(preferred);
        e->SetFlexibleWidth(flexible);
        e->SetPreferredHeight(60);
        return o;
    };
    Object* a = add("A", 100, 1);
    Object* b = add("B", 200, 3);
    Object* c = add("C", 50, 0);
    UiSystem::Install(rt).ForceRebuildLayoutImmediate(*bar);
    // 1000 − (100 + 200 + 50 + 2 × 10) = 630 spare: A gets 1/4, B 3/4, C none.
    EXPECT_NEAR(RectOf(a).w, 100 + 157.5f, 1e-3);
    EXPECT_NEAR(RectOf(b).w, 200 + 472.5f, 1e-3);
    EXPECT_NEAR(RectOf(c).w, 50, 1e-3);
    // A ends at 257.5 and the spacing adds 10; B then ends at 940, which puts C at 950.
    EXPECT_NEAR(RectOf(b).x, 267.5f, 1e-3);
    EXPECT_NEAR(RectOf(c).x, 950, 1e-3);
    EXPECT_NEAR(RectOf(a).h, 60, 1e-3); // preferred height, top aligned
    EXPECT_NEAR(RectOf(a).y, 0, 1e-3);

    // Without flexibility the children sit together, placed by the child alignment.
    a->GetComponent<LayoutElement>()->SetFlexibleWidth(0);
    b->GetComponent<LayoutElement>()->SetFlexibleWidth(0);
    rowGroup->SetChildAlignment(TextAnchor::MiddleCenter);
    UiSystem::Install(rt).ForceRebuildLayoutImmediate(*bar);
    // The children and gaps take 370 of 1000, leaving 315 on either side; vertically, 60 of 100
    // leaves 20 above.
    EXPECT_NEAR(RectOf(a).x, (1000 - 370) / 2.f, 1e-3);
    EXPECT_NEAR(RectOf(a).y, 20, 1e-3);
    EXPECT_NEAR(RectOf(c).x + RectOf(c).w, 1000 - 315, 1e-3);
}

TEST_F(LayoutTest, LayoutWaitsForTheEndOfTheFrameUnlessForced)
{
    Object* column = MakeRect(rt, canvas, "Column", { 0, 0, 500, 1000 });
    column->AddComponent<VerticalLayoutGroup>()->SetChildControlSize(true, false);
    Object* child = MakeRect(rt, column, "Child", { 300, 300, 10, 40 });
    EXPECT_NEAR(RectOf(child).x, 300, 1e-3);
    UiSystem::Install(rt).ForceRebuildLayoutImmediate(*column);
    EXPECT_NEAR(RectOf(child).x, 0, 1e-3);
    EXPECT_NEAR(RectOf(child).w, 500, 1e-3);
    // A subtree rebuild leaves other groups alone until the pass.
    Object* other = MakeRect(rt, canvas, "Other", { 600, 0, 400, 400 });
    other->AddComponent<VerticalLayoutGroup>();
    Object* otherChild = MakeRect(rt, other, "OtherChild", { 50, 50, 10, 10 });
    UiSystem::Install(rt).ForceRebuildLayoutImmediate(*column);
    // The other group's child keeps 600 + 50 until the frame runs, then goes to its parent's left
    // edge at 600.
    EXPECT_NEAR(RectOf(otherChild).x, 650, 1e-3);
    Frame();
    EXPECT_NEAR(RectOf(otherChild).x, 600, 1e-3);
}

TEST_F(LayoutTest, AFitterSizesATextAroundItsPivot)
{
    Object* o = rt.CreateObject("Label", canvas);
    // The top-left corner is the pivot, so the fitted box extends right and down from the canvas
    // centre at (540, 960).
    o->GetTransform().pivot = { 0, 1 };
    auto* text = o->AddComponent<Text>();
    text->SetFontSize(40);
    text->SetText("abcd efgh");
    auto* fitter = o->AddComponent<ContentSizeFitter>();
    fitter->SetHorizontalFit(FitMode::PreferredSize);
    fitter->SetVerticalFit(FitMode::PreferredSize);
    Frame();
    // The estimate without a font: 0.5 em per code point, 1.15 em per line.
    Rect r = RectOf(o);
    // Nine code points of 20 each at font size 40, the space included, and one line of 40 × 1.15.
    EXPECT_NEAR(r.w, 9 * 20, 1e-3);
    EXPECT_NEAR(r.h, 46, 1e-3);
    EXPECT_NEAR(r.x, 540, 1e-3); // pivot stays at the centre of the canvas
    EXPECT_NEAR(r.y, 960, 1e-3);
    // With a fixed width the text wraps and only the height follows.
    fitter->SetHorizontalFit(FitMode::Unconstrained);
    // At 100 wide, "abcd" takes 80 and fits, but the whole text needs 180, so it breaks into two
    // lines.
    o->GetTransform().sizeDelta.x = 100;
    Frame();
    EXPECT_NEAR(RectOf(o).h, 2 * 46, 1e-3);
}

TEST_F(LayoutTest, AspectFittersKeepTheRatioInsideOrOverTheParent)
{
    Object* frame = MakeRect(rt, canvas, "Frame", { 0, 0, 800, 400 });
    Object* picture = rt.CreateObject("Picture", frame);
    auto* fitter = picture->AddComponent<AspectRatioFitter>();
    fitter->SetAspectRatio(1);
    // A square in an 800 × 400 parent: fitting inside is limited by the height, 400, and centred
    // at x = 200; covering takes the width, 800, and overhangs by 200 above and below.
    struct Case {
        AspectMode mode;
        Rect expected;
    } cases[] = {
        { AspectMode::FitInParent, { 200, 0, 400, 400 } },
        { AspectMode::EnvelopeParent, { 0, -200, 800, 800 } },
    };
    for (auto& c : cases) {
        fitter->SetMode(c.mode);
        Frame();
        Rect r = RectOf(picture);
        EXPECT_NEAR(r.x, c.expected.x, 1e-3);
        EXPECT_NEAR(r.y, c.expected.y, 1e-3);
        EXPECT_NEAR(r.w, c.expected.w, 1e-3);
        EXPECT_NEAR(r.h, c.expected.h, 1e-3);
    }
    fitter->SetMode(AspectMode::WidthControlsHeight);
    fitter->SetAspectRatio(2);
    // With both anchors on one point sizeDelta is the size itself, so the width is 300; the fitter
    // replaces the height of 10 with 300 / 2.
    picture->GetTransform().anchorMin = picture->GetTransform().anchorMax = { 0.5f, 0.5f };
    picture->GetTransform().sizeDelta = { 300, 10 };
    Frame();
    EXPECT_NEAR(RectOf(picture).h, 150, 1e-3);
}

TEST(Template, BuildKeepsTheNameAndCreationStepsSeeTheCloneName)
{
    Runtime rt;
    // Records the object's name at the moment Awake runs, which tells whether the name was already
    // in place by then.
    struct NameProbe : Component {
        std::string seen;
        void Awake() override { seen = GetObject()->Name(); }
    };
    Template bubble("Bubble", [&rt](Object* parent) {
        Object* o = rt.CreateObject("whatever", parent);
        o->AddComponent<NameProbe>();
        rt.CreateObject("Tail", o)->AddComponent<NameProbe>();
        return o;
    });
    Object* holder = rt.CreateObject("Holder");
    // Build uses the plain name and does not take a number: the clone made next is still (0).
    Object* original = bubble.Build(rt, holder);
    Object* first = bubble.Clone(rt, holder);
    Object* second = bubble.Clone(rt, holder);
    EXPECT_EQ(original->Name(), "Bubble");
    EXPECT_EQ(first->GetComponent<NameProbe>()->seen, "Bubble (0)");
    EXPECT_EQ(second->Name(), "Bubble (1)");
    // The clone's name goes to the top object; Tail below it keeps the name it was created with.
    EXPECT_EQ(second->FindChild("Tail")->GetComponent<NameProbe>()->seen, "Tail");
    EXPECT_EQ(holder->Children().size(), 3u);
    // A template without a creation function yields null rather than an object.
    EXPECT_EQ(Template().Clone(rt, holder), nullptr);
}
