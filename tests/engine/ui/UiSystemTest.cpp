/*
 * Checks the list of things to draw that the UI system builds from a tree of canvases and
 * elements. Each test sets up a small tree, builds the list, changes a property and builds it
 * again, so a result reflects the tree as it was at that call. Order is compared by element names,
 * and the other test reads the alpha, clip and touch fields of a single item.
 */
#include "engine/core/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/UiBuild.h"

#include <gtest/gtest.h>

using namespace wp;
using namespace wp::test;

namespace {

// Flattens the list canvas by canvas, so one comparison covers both the order of canvases and the
// order of items inside them.
std::vector<std::string> Names(const UiDrawList& list)
{
    std::vector<std::string> out;
    for (auto& c : list.canvases)
        for (auto& i : c.items)
            out.push_back(i.object->Name());
    return out;
}

} // namespace

TEST(UiDrawList, CanvasesAndElementsComeInDrawingOrder)
{
    Runtime rt;
    Object* overlay = MakeCanvas(rt, "Overlay");
    Object* world = MakeCanvas(rt, "World");
    world->GetComponent<Canvas>()->SetRenderMode(CanvasRenderMode::Camera);
    Object* top = MakeCanvas(rt, "Top");
    top->GetComponent<Canvas>()->SetSortingOrder(10);
    Object* below = MakeCanvas(rt, "Below");
    below->GetComponent<Canvas>()->SetSortingOrder(-1);

    MakeImage(rt, overlay, "A", { 0, 0, 10, 10 });
    Object* panel = MakeImage(rt, overlay, "Panel", { 0, 0, 100, 100 })->GetObject();
    MakeRect(rt, panel, "Caption", { 0, 0, 10, 10 })->AddComponent<Text>();
    MakeRect(rt, panel, "Empty", { 0, 0, 10, 10 }); // no graphic: not drawn
    MakeImage(rt, panel, "Off", { 0, 0, 10, 10 })->GetObject()->SetActive(false);
    MakeRect(rt, world, "Camera", { 0, 0, 10, 10 })->AddComponent<RawImage>();
    MakeImage(rt, top, "Toast", { 0, 0, 10, 10 });
    MakeImage(rt, below, "Back", { 0, 0, 10, 10 });
    // A canvas inside another one draws with its parent.
    MakeRect(rt, panel, "Nested", { 0, 0, 10, 10 })->AddComponent<Canvas>();

    UiDrawList list = UiSystem::Install(rt).BuildDrawList();
    // The camera canvas comes first even though Below has a lower sorting order. The overlay
    // canvases follow by order: Below at -1, Overlay at 0, Top at 10. A parent precedes its
    // children, as Panel does Caption.
    EXPECT_EQ(Names(list), (std::vector<std::string> { "Camera", "Back", "A", "Panel", "Caption", "Toast" }));
    ASSERT_EQ(list.canvases.size(), 4u);
    EXPECT_EQ(list.canvases[0].canvas->RenderMode(), CanvasRenderMode::Camera);

    // Switching a mode re-sorts at once.
    world->GetComponent<Canvas>()->SetRenderMode(CanvasRenderMode::Overlay);
    // As an overlay, World is sorted with the others, so the canvas at -1 now leads.
    EXPECT_EQ(Names(UiSystem::Install(rt).BuildDrawList()).front(), "Back");
}

TEST(UiDrawList, ItemsCarryGroupAlphaClipAndTouchability)
{
    Runtime rt;
    Object* canvas = MakeCanvas(rt);
    Object* view = MakeRect(rt, canvas, "View", { 100, 100, 500, 500 });
    auto* group = view->AddComponent<CanvasGroup>();
    group->SetAlpha(0.5f);
    view->AddComponent<RectMask>();
    Image* image = MakeImage(rt, view, "Photo", { 400, 400, 400, 400 });
    image->SetAlpha(0.5f);
    auto list = UiSystem::Install(rt).BuildDrawList();
    ASSERT_EQ(list.ItemCount(), 1u);
    const UiDrawItem& item = list.canvases[0].items[0];
    EXPECT_FLOAT_EQ(item.groupAlpha, 0.5f);
    // The item's alpha is the image's own times the group's: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(item.alpha, 0.25f);
    EXPECT_TRUE(item.clipped);
    EXPECT_EQ(item.clip, (Rect { 100, 100, 500, 500 }));
    // The rectangle is in canvas coordinates, 100 + 400 = 500, and is not cut to the mask. It
    // reaches to 900 while the clip ends at 600, so cutting is left to whoever draws the item.
    EXPECT_EQ(item.geometry.rect, (Rect { 500, 500, 400, 400 }));
    EXPECT_TRUE(item.raycastable);
    group->SetAlpha(0);
    list = UiSystem::Install(rt).BuildDrawList();
    ASSERT_EQ(list.ItemCount(), 1u); // transparent but still blocking touches: kept
    EXPECT_TRUE(list.canvases[0].items[0].raycastable);
    EXPECT_FLOAT_EQ(list.canvases[0].items[0].alpha, 0);
    group->SetAlpha(0.5f);
    group->SetBlocksRaycasts(false);
    list = UiSystem::Install(rt).BuildDrawList();
    ASSERT_EQ(list.ItemCount(), 1u); // click-through but visible: drawn, not touched
    EXPECT_FALSE(list.canvases[0].items[0].raycastable);
    group->SetAlpha(0);
    EXPECT_EQ(UiSystem::Install(rt).BuildDrawList().ItemCount(), 0u); // a hidden view: left out
}
