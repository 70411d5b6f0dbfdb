/*
 * Sets the "internet" knob to values of many kinds and checks the network state that
 * KnobReachability derives from it, both for one instance and after that instance is replaced by
 * another on the same Knobs.
 */
#include "engine/platform/KnobReachability.h"
#include "engine/platform/Knobs.h"

#include <gtest/gtest.h>
#include <memory>

using wp::NetworkReachability;

TEST(KnobReachability, FollowsTheInternetKnobIncludingValuesOutsideItsRange)
{
    struct Case {
        nlohmann::json value;
        NetworkReachability expected;
    };
    // 0.5 counts as 0. Numbers outside 0 to 2 and text give the same answer as having no knob at
    // all, a local area network.
    const Case cases[] = {
        { 0, NetworkReachability::NotReachable },
        { 0.5, NetworkReachability::NotReachable },
        { 1, NetworkReachability::ViaCarrierData },
        { 2, NetworkReachability::ViaLocalArea },
        { 7, NetworkReachability::ViaLocalArea },
        { -3, NetworkReachability::ViaLocalArea },
        { 1e300, NetworkReachability::ViaLocalArea },
        { "off", NetworkReachability::ViaLocalArea },
    };
    wp::Knobs knobs;
    wp::KnobReachability reachability(knobs);
    EXPECT_EQ(reachability.Status(), NetworkReachability::ViaLocalArea) << "no knob: a local area network";
    for (const auto& c : cases) {
        // An empty string means the knob was accepted; even odd values are, so the fallback has to
        // come from the reachability.
        ASSERT_EQ(knobs.Set("internet", c.value), "");
        EXPECT_EQ(reachability.Status(), c.expected) << c.value.dump();
    }
}

TEST(KnobReachability, KnobChangesAfterItIsReplacedReachNothing)
{
    // The window replaces the scripted reachability with the desktop's while the knobs stay.
    wp::Knobs knobs;
    ASSERT_EQ(knobs.Set("internet", 1), "");
    auto first = std::make_unique<wp::KnobReachability>(knobs);
    EXPECT_EQ(first->Status(), NetworkReachability::ViaCarrierData) << "starts from the knob set before it";
    // The knobs outlive this object, so anything it left registered with them would run on a
    // destroyed object at the next Set.
    first.reset();
    wp::KnobReachability second(knobs);
    ASSERT_EQ(knobs.Set("internet", 0), "");
    EXPECT_EQ(second.Status(), NetworkReachability::NotReachable);
}
