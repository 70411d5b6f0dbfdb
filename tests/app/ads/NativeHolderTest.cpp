/*
 * Drives a NativeHolder inside a simulated app and checks when its banner and MREC copies are
 * replaced and which of the two is visible. Each test builds a rig, calls the holder's show
 * methods and moves time on with Run, Frames or RunUntil, then compares copy pointers, visibility
 * and canvas rectangles. The rig sets the ad interval to 10, so a wait of just over 10 seconds
 * crosses it.
 */
#include "AdsManagerTestRig.h"

#include "app/ads/NativeAds.h"
#include "app/ads/NativeBanner.h"
#include "app/ads/NativeHolder.h"
#include "app/ads/NativeMREC.h"
#include "engine/ui/RectTransformUtility.h"

using namespace adstest;

namespace {

struct HolderRig : AdsRig {
    NativeHolder* holder { nullptr };
    HolderRig() : AdsRig(Fast())
    {
        holder = rt.CreateObject("NativeHolder")->AddComponent<NativeHolder>();
        remote->ads_interval = 10;
        Frames(1);
    }
    static RigOptions Fast()
    {
        RigOptions o;
        // With no load delay, an ad fills within a few frames, so the waits in the tests measure
        // the interval and not the loading.
        o.inventory.formats["native"].loadSeconds = 0;
        return o;
    }
    // Null and destroyed objects count as not shown; the order of the checks keeps
    // ActiveInHierarchy from being called on either.
    static bool Shown(wp::Object* o) { return o && !o->IsDestroyed() && o->ActiveInHierarchy(); }
};

TEST(NativeHolder, TheBannerIsMadeAfreshEveryAdsIntervalAndFillsWithANativeBanner)
{
    HolderRig rig;
    rig.holder->SetShowNativeBanner(true);
    wp::Object* first = rig.holder->BannerCopy();
    ASSERT_TRUE(HolderRig::Shown(first));
    auto* loader = first->GetComponent<NativeBanner>();
    ASSERT_TRUE(rig.RunUntil([&] { return loader->itemNativeAds->hasAD; }, 3));
    EXPECT_EQ(loader->idNative, "native-banner");
    int64_t logs = wp::Log::Next();
    rig.Run(10.2);
    EXPECT_TRUE(wp::Log::Contains("=== call reload", logs));
    wp::Object* second = rig.holder->BannerCopy();
    ASSERT_NE(second, nullptr);
    // Only the address of the first copy is compared; it is not dereferenced again after the
    // reload.
    EXPECT_NE(second, first);
    EXPECT_TRUE(HolderRig::Shown(second));
}

TEST(NativeHolder, TheMrecIsKeptWithinTheIntervalAndMadeAfreshAfterIt)
{
    HolderRig rig;
    rig.holder->SetShowNativeMREC(true);
    wp::Object* first = rig.holder->MrecCopy();
    ASSERT_TRUE(HolderRig::Shown(first));
    EXPECT_FALSE(rig.holder->CanReloadMREC());
    rig.Run(5);
    rig.holder->SetShowNativeMREC(false);
    rig.holder->SetShowNativeMREC(true);
    EXPECT_EQ(rig.holder->MrecCopy(), first) << "within the interval the copy stays";
    rig.Run(5.2);
    // 5 s and 5.2 s add up to 10.2 s since the copy was made: hiding and showing it halfway did
    // not restart the interval.
    EXPECT_TRUE(rig.holder->CanReloadMREC());
    rig.holder->SetShowNativeMREC(true);
    EXPECT_NE(rig.holder->MrecCopy(), first);
    rig.Frames(3);
    EXPECT_TRUE(rig.holder->MrecCopy()->GetComponent<NativeMREC>()->itemNativeAds->hasAD);
}

TEST(NativeHolder, AtTheBottomTheMrecTakesTheBannersPlaceAndAtTheCustomPlaceBothShow)
{
    HolderRig rig;
    rig.holder->SetShowNativeBanner(true);
    rig.holder->ShowNativeMRECBottom();
    rig.Frames(1);
    EXPECT_TRUE(rig.holder->IsMRECShowBottom());
    EXPECT_FALSE(HolderRig::Shown(rig.holder->BannerCopy()));
    wp::Rect bottom = wp::RectTransformUtility::CanvasRect(*rig.holder->MrecCopy());
    // y grows downwards, so y + h is the lower edge, here resting on the bottom of a canvas 1920
    // high.
    EXPECT_NEAR(bottom.y + bottom.h, 1920, 0.5);
    // A banner made anew while the MREC is at the bottom stays hidden.
    rig.Run(10.2);
    EXPECT_FALSE(HolderRig::Shown(rig.holder->BannerCopy()));

    rig.holder->ShowNativeMRECCustom();
    rig.Frames(1);
    EXPECT_FALSE(rig.holder->IsMRECShowBottom());
    EXPECT_TRUE(HolderRig::Shown(rig.holder->BannerCopy()));
    wp::Rect custom = wp::RectTransformUtility::CanvasRect(*rig.holder->MrecCopy());
    wp::Rect banner = wp::RectTransformUtility::CanvasRect(*rig.holder->BannerCopy());
    EXPECT_LE(custom.y + custom.h, banner.y) << "above the banner";
}

} // namespace
