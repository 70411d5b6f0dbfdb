#include "app/shell/AdClearance.h"
#include "app/shell/AdCover.h"
#include "app/shell/ReachCommands.h"
#include "app/shell/UIBase.h"
#include "app/shell/UiBuild.h"
#include "engine/automation/UiCommands.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

namespace {

class PlainView : public UIBase { };

wp::Rect RectOf(const wp::Object* o) { return wp::RectTransformUtility::CanvasRect(*o); }

// A screen under an MREC-sized ad at the place the list screens give the custom MREC: a list, a
// row of fixed controls under it near the bottom, and on demand a popup whose panel is taller
// than the room above the ad.
struct CoverRig {
    wp::test::AutomationRig rig;
    wp::Runtime& rt { rig.runtime };
    wp::Object* canvas { nullptr };
    wp::Object* viewport { nullptr };
    wp::ScrollRect* scroll { nullptr };
    std::vector<wp::Object*> rows;
    wp::Object* controls { nullptr };
    wp::Object* ad { nullptr };

    static constexpr float AdTop = 940;

    CoverRig()
    {
        wp::UiSystem::Install(rt);
        wp::RegisterInputCommands(rig.registry);
        RegisterReachCommands(rig.registry);
        canvas = rt.CreateObject("Canvas");
        canvas->AddComponent<wp::Canvas>();
        wp::Object* screen = View("Screen");

        viewport = UiBuild::Child(screen, "List");
        UiBuild::PlaceTopLeft(viewport, 0, 200, 1080, 1280);
        auto list = UiBuild::AddScrollList(viewport, "Rows", { .spacing = 20 });
        scroll = list.scroll;
        for (int i = 0; i < 8; ++i) {
            wp::Object* row = UiBuild::Child(list.content, "Row (" + std::to_string(i) + ")");
            row->AddComponent<wp::LayoutElement>()->SetPreferredHeight(200);
            UiBuild::AddFill(row, UiBuild::Hex(0xffffff));
            row->AddComponent<wp::Button>();
            rows.push_back(row);
        }

        controls = UiBuild::Child(screen, "Controls");
        UiBuild::PlaceTopLeft(controls, 0, 1500, 1080, 170);
        for (int i = 0; i < 3; ++i) {
            wp::Object* b = UiBuild::Child(controls, "Button (" + std::to_string(i) + ")");
            UiBuild::PlaceTopLeft(b, 100 + 320 * i, 10, 150, 150);
            UiBuild::AddFill(b, UiBuild::Hex(0x44aa44));
            b->AddComponent<wp::Button>();
        }
        auto* clearance = screen->AddComponent<AdClearance>();
        clearance->_targets = { controls };
        clearance->_shortened = { viewport };

        wp::Object* ads = rt.CreateObject("AdViews");
        ads->AddComponent<wp::Canvas>()->SetSortingOrder(30000);
        ad = UiBuild::Child(ads, "MREC");
        UiBuild::PlaceTopLeft(ad, 90, AdTop, 900, 750);
        UiBuild::AddFill(ad, UiBuild::Hex(0xff6600));
        ad->AddComponent<wp::Button>();
        AdCover::Of(rt).AddView(ad);
        Frames(30);
    }

    wp::Object* View(const std::string& name)
    {
        wp::Object* root = UiBuild::ViewRoot(canvas, name);
        auto* view = root->AddComponent<PlainView>();
        view->OnInit(nullptr);
        view->OnShow();
        return root;
    }

    void Frames(int n) { rig.host.RunFrames(n); }
    nlohmann::json Reach() { return rig.Send({ { "cmd", "reach" } }); }
    wp::Object* HitAt(wp::Vec2 p) { return wp::UiSystem::Install(rt).Input().PressTargetAt(p); }
};

} // namespace

TEST(AdClearance, AListEndsAboveTheAdSoEveryRowCanBeReachedAndTakesTheRoomBackWhenItGoes)
{
    CoverRig rig;
    EXPECT_LE(RectOf(rig.viewport).y + RectOf(rig.viewport).h, CoverRig::AdTop - AdClearance::Margin);
    // Scrolled to its end, the last row shows above the ad, and a tap on it reaches it.
    rig.scroll->SetVerticalNormalizedPosition(0);
    rig.Frames(2);
    const wp::Rect last = RectOf(rig.rows.back());
    EXPECT_LE(last.y + last.h, CoverRig::AdTop);
    EXPECT_EQ(rig.HitAt(last.Center()), rig.rows.back());
    // A row half under the ad is clipped there: the ad takes the tap, never the row through it.
    rig.scroll->SetVerticalNormalizedPosition(1);
    rig.Frames(2);
    EXPECT_EQ(rig.HitAt({ 540, CoverRig::AdTop + 50 }), rig.ad);

    rig.ad->SetActive(false);
    rig.Frames(30);
    EXPECT_FLOAT_EQ(RectOf(rig.viewport).y + RectOf(rig.viewport).h, 1480) << "the room back once the ad went";
    rig.ad->SetActive(true);
    rig.Frames(30);
    EXPECT_LE(RectOf(rig.viewport).y + RectOf(rig.viewport).h, CoverRig::AdTop - AdClearance::Margin);
}

TEST(AdClearance, FixedControlsRiseAboveTheAdAsItMovesAndComeBackExactlyWhenItGoes)
{
    CoverRig rig;
    rig.ad->SetActive(false);
    rig.Frames(30);
    const wp::Rect atRest = RectOf(rig.controls);
    ASSERT_FLOAT_EQ(atRest.y, 1500);

    // The ad moves to the bottom of the screen: the controls slide up until they end above it.
    UiBuild::PlaceTopLeft(rig.ad, 90, 1170, 900, 750);
    rig.ad->SetActive(true);
    rig.Frames(30);
    EXPECT_FLOAT_EQ(RectOf(rig.controls).y + RectOf(rig.controls).h, 1170 - AdClearance::Margin);
    EXPECT_EQ(rig.Reach()["faults"], nlohmann::json::array());

    rig.ad->SetActive(false);
    rig.Frames(30);
    EXPECT_EQ(RectOf(rig.controls).y, atRest.y);
}

TEST(AdClearance, APopupPanelKeepsAboveTheAdAndTheDimCoversTheAdToo)
{
    CoverRig rig;
    // A panel of 1000 units from y 100 would end 160 units into the ad: it cannot move up far
    // enough, so it also shrinks, its top at the top margin.
    wp::Object* popup = rig.View("Popup");
    wp::Object* panel = UiBuild::PopupPanel(popup, 100, 820, 1000);
    wp::Object* button = UiBuild::Child(panel, "Bottom");
    UiBuild::PlaceTopLeft(button, 130, 835, 560, 130);
    UiBuild::AddFill(button, UiBuild::Hex(0xb0a8c4));
    button->AddComponent<wp::Button>();
    rig.Frames(2);

    const wp::Rect fitted = RectOf(panel);
    EXPECT_NEAR(fitted.y, AdClearance::TopMargin, 0.5);
    EXPECT_NEAR(fitted.y + fitted.h, CoverRig::AdTop - AdClearance::Margin, 0.5);
    EXPECT_NEAR(fitted.x + fitted.w / 2, 540, 0.5) << "still centred";
    EXPECT_EQ(rig.HitAt(RectOf(button).Center()), button);
    auto reach = rig.Reach();
    EXPECT_EQ(reach["view"], "Canvas/Popup");
    EXPECT_EQ(reach["faults"], nlohmann::json::array());

    // The ad is dimmed with the rest of the screen, and the dim takes its taps.
    wp::Object* dim = rig.ad->FindChild(AdCover::DimName);
    ASSERT_NE(dim, nullptr);
    EXPECT_TRUE(dim->ActiveInHierarchy());
    EXPECT_EQ(rig.HitAt({ 540, 1300 }), dim);

    popup->GetComponent<PlainView>()->OnHide();
    rig.Frames(2);
    EXPECT_FALSE(dim->ActiveInHierarchy()) << "bright again once the popup went";
    EXPECT_EQ(rig.HitAt({ 540, 1300 }), rig.ad);
}

TEST(ReachCommand, NamesAControlUnderAnAdAndWhatTookTheTap)
{
    CoverRig rig;
    // A control no clearance looks after, right under the ad.
    wp::Object* screen = rig.canvas->FindChild("Screen");
    wp::Object* stuck = UiBuild::Child(screen, "Stuck");
    UiBuild::PlaceTopLeft(stuck, 400, 1200, 200, 200);
    UiBuild::AddFill(stuck, UiBuild::Hex(0x2222ff));
    stuck->AddComponent<wp::Button>();
    rig.Frames(2);

    auto reach = rig.Reach();
    EXPECT_EQ(reach["view"], "Canvas/Screen");
    EXPECT_EQ(reach["faults"],
        nlohmann::json::array({ { { "element", "Canvas/Screen/Stuck" }, { "hit", "AdViews/MREC" } } }));
    // Hidden controls and those scrolled out of the list are not checked.
    const size_t checked = reach["checked"];
    stuck->SetActive(false);
    rig.Frames(1);
    EXPECT_EQ(rig.Reach()["checked"].get<size_t>(), checked - 1);
    EXPECT_EQ(rig.Reach()["faults"], nlohmann::json::array());
}
