// UI costs that grow with the size of a screen: routing a touch through a big tree, building
// the draw list, and laying out a long list.
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <benchmark/benchmark.h>

using namespace wp;

namespace {

// Positions are measured from the parent's top-left corner with y growing downwards, so y is
// negated for anchoredPosition, where up is positive. Both anchors sit on the same point, which
// makes sizeDelta the plain width and height.
void Place(Object* o, float x, float y, float w, float h)
{
    Transform& t = o->GetTransform();
    t.anchorMin = t.anchorMax = { 0, 1 };
    t.pivot = { 0, 1 };
    t.anchoredPosition = { x, -y };
    t.sizeDelta = { w, h };
}

// 20 panels of 100 buttons, each button an image with a text: 2,000 widgets (4,000 graphics).
struct BigScreen {
    Runtime rt;
    int clicks { 0 };
    Object* canvas { nullptr };
    BigScreen()
    {
        canvas = rt.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        for (int p = 0; p < 20; ++p) {
            Object* panel = rt.CreateObject("Panel", canvas);
            Place(panel, 0, 0, 1080, 1920);
            for (int i = 0; i < 100; ++i) {
                Object* b = rt.CreateObject("Button", panel);
                Place(b, (i % 10) * 108.f, (i / 10) * 192.f, 100, 180);
                b->AddComponent<Image>();
                auto* button = b->AddComponent<Button>();
                button->Own(button->onClick.AddListener([this] { ++clicks; }));
                Object* label = rt.CreateObject("Label", b);
                Place(label, 0, 0, 100, 180);
                label->AddComponent<Text>()->SetText("Label");
            }
        }
    }
};

// arg 0: a button on the front panel (found first); arg 1: a gap between buttons, so the whole
// tree is searched and nothing is hit.
void BM_RouteOneTapThrough2000Widgets(benchmark::State& state)
{
    BigScreen screen;
    InputRouter& router = UiSystem::Install(screen.rt).Input();
    Vec2 p = state.range(0) == 0 ? Vec2 { 500, 900 } : Vec2 { 104, 900 };
    for (auto _ : state) {
        router.TouchDown(0, p);
        router.ProcessQueued();
        router.TouchUp(0, p);
        router.ProcessQueued();
    }
    benchmark::DoNotOptimize(screen.clicks);
    state.SetLabel(state.range(0) == 0 ? "down + up on the front button" : "down + up on a gap: every touchable element tested");
}
BENCHMARK(BM_RouteOneTapThrough2000Widgets)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same miss while something on the screen moves between touches (a tween, a list
// scrolling): the touch's raycast first rebuilds the changed panel's part of the hit list.
void BM_MissTapWhileTheScreenChanges(benchmark::State& state)
{
    BigScreen screen;
    UiSystem& ui = UiSystem::Install(screen.rt);
    InputRouter& router = ui.Input();
    Object* moving = screen.canvas->Child(19)->Child(99); // the front panel's last button
    const Vec2 p { 104, 900 };
    const uint64_t builds = ui.HitIndex().Builds();
    float nudge = 1;
    for (auto _ : state) {
        moving->GetTransform().anchoredPosition.x += nudge;
        router.TouchDown(0, p);
        router.ProcessQueued();
        moving->GetTransform().anchoredPosition.x -= nudge;
        router.TouchUp(0, p);
        router.ProcessQueued();
    }
    state.counters["builds per tap"] = static_cast<double>(ui.HitIndex().Builds() - builds) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MissTapWhileTheScreenChanges)->Unit(benchmark::kMicrosecond);

void BM_DrawListOf2000Widgets(benchmark::State& state)
{
    BigScreen screen;
    UiSystem& ui = UiSystem::Install(screen.rt);
    // The list lives outside the loop, and each iteration builds into the same object.
    UiDrawList list;
    for (auto _ : state) {
        ui.BuildDrawList(list);
        benchmark::DoNotOptimize(list.canvases.data());
    }
    state.counters["items"] = static_cast<double>(list.ItemCount());
}
BENCHMARK(BM_DrawListOf2000Widgets)->Unit(benchmark::kMicrosecond);

// A chat-like list: a column with a fitter; each row a horizontal group of an avatar, a text
// and a badge.
void BM_LayOutA500RowList(benchmark::State& state)
{
    Runtime rt;
    Object* canvas = rt.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    Object* content = rt.CreateObject("Content", canvas);
    content->GetTransform().anchorMin = { 0, 1 };
    content->GetTransform().anchorMax = { 1, 1 };
    // With the pivot on the top edge, a change of height moves the bottom edge and leaves the top
    // in place.
    content->GetTransform().pivot = { 0.5f, 1 };
    content->GetTransform().sizeDelta = {};
    auto* column = content->AddComponent<VerticalLayoutGroup>();
    column->SetSpacing(8);
    // The column sets the rows' widths but not their heights, so each row keeps the 160 given
    // below. The rows and their gaps come to 500 * 160 + 499 * 8 = 83,992.
    column->SetChildControlSize(true, false);
    column->SetChildForceExpand(true, false);
    content->AddComponent<ContentSizeFitter>()->SetVerticalFit(FitMode::PreferredSize);
    for (int i = 0; i < 500; ++i) {
        Object* row = rt.CreateObject("Row", content);
        row->GetTransform().sizeDelta = { 0, 160 };
        auto* h = row->AddComponent<HorizontalLayoutGroup>();
        h->SetSpacing(12);
        h->SetChildForceExpand(false, true);
        row->AddComponent<Image>();
        Object* avatar = rt.CreateObject("Avatar", row);
        avatar->AddComponent<Image>();
        avatar->AddComponent<LayoutElement>()->SetPreferredWidth(140);
        Object* text = rt.CreateObject("Preview", row);
        text->AddComponent<Text>()->SetText("A line of chat that wraps on a phone screen");
        // The text is the flexible child: the avatar, the badge and two gaps ask for 140 + 60 + 24
        // = 224, and the text can take the rest of the row.
        text->AddComponent<LayoutElement>()->SetFlexibleWidth(1);
        Object* badge = rt.CreateObject("Badge", row);
        badge->AddComponent<Image>();
        badge->AddComponent<LayoutElement>()->SetPreferredWidth(60);
    }
    UiSystem& ui = UiSystem::Install(rt);
    for (auto _ : state)
        ui.ForceLayout();
    // The groups are the column and 500 rows; the children are those 500 rows and the three
    // objects in each.
    state.SetLabel("501 groups, 1 fitter, 2,000 children");
}
BENCHMARK(BM_LayOutA500RowList)->Unit(benchmark::kMicrosecond);

} // namespace
