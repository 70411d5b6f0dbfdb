/*
 * Checks two helpers: one switches a canvas group on or off without deactivating its object, the
 * other draws random items from a list using the current runtime's generator.
 */
#include "app/shell/FrameWorkUtility.h"
#include "engine/core/Runtime.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace wp;

TEST(FrameWorkUtility, SetActiveSwitchesOpacityAndTouchesButLeavesTheObjectRunning)
{
    Runtime rt;
    Object* o = rt.CreateObject("Part");
    auto* group = o->AddComponent<CanvasGroup>();
    FrameWorkUtility::SetActive(group, false);
    EXPECT_FLOAT_EQ(group->Alpha(), 0);
    EXPECT_FALSE(group->BlocksRaycasts());
    EXPECT_FALSE(group->Interactable());
    EXPECT_TRUE(o->ActiveSelf());
    EXPECT_TRUE(group->Enabled());
    FrameWorkUtility::SetActive(group, true);
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
    EXPECT_TRUE(group->BlocksRaycasts());
    EXPECT_TRUE(group->Interactable());
    FrameWorkUtility::SetActive(nullptr, true); // no group: nothing to do
}

TEST(FrameWorkUtility, PickRandomTakesDistinctItemsInAnOrderTheSeedFixes)
{
    const std::vector<int> lines { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    // Each call builds and seeds its own Runtime, so no generator state carries over from an
    // earlier pick and equal seeds can be compared.
    auto pick = [&](uint64_t seed, int n) {
        Runtime rt;
        rt.Rng().Seed(seed);
        return FrameWorkUtility::PickRandom(lines, n);
    };
    auto a = pick(7, 10);
    EXPECT_EQ(a, pick(7, 10));
    ASSERT_EQ(a.size(), 10u);
    // Sorting a copy puts equal values side by side, so adjacent_find reaching the end proves
    // there is no repeat. The source list has no repeats of its own.
    auto sorted = a;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_NE(a, std::vector<int>(lines.begin(), lines.begin() + 10)); // shuffled, not the head
    EXPECT_NE(a, pick(8, 10));
    // The count is clamped to the list: 50 asked of 12 gives 12, while zero and negative counts
    // give an empty result.
    EXPECT_EQ(pick(7, 50).size(), lines.size()); // more than there are: all of them
    EXPECT_TRUE(pick(7, 0).empty());
    EXPECT_TRUE(pick(7, -3).empty());
}
