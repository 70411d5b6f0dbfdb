/*
 * Checks the registry through which a runtime hands out one provider per type. Manager registers
 * itself in Awake and withdraws in OnDestroy, and its static ServiceRef looks the provider up
 * through whichever runtime exists at the time. The tests follow an entry through registration,
 * replacement, loss of its provider and the end of its runtime.
 */
#include "engine/core/Runtime.h"
#include "engine/core/ServiceRef.h"
#include "engine/core/Services.h"

#include <gtest/gtest.h>

using namespace wp;

namespace {

class Manager : public Component {
public:
    static constexpr ServiceRef<Manager> instance {};

protected:
    // Passing a weak reference next to the pointer lets the registry notice a provider that has
    // gone.
    void Awake() override { GetRuntime().GetServices().Provide<Manager>(this, weak_from_this()); }
    void OnDestroy() override { GetRuntime().GetServices().Withdraw<Manager>(this); }
};

} // namespace

TEST(Services, ProvidedComponentIsFoundUntilItIsDestroyed)
{
    Runtime rt;
    EXPECT_EQ(Manager::instance.Get(), nullptr);
    auto* m = rt.CreateObject("m")->AddComponent<Manager>();
    EXPECT_EQ(rt.GetServices().Get<Manager>(), m);
    EXPECT_EQ(Manager::instance.Get(), m);
    EXPECT_TRUE(Manager::instance);
    rt.Destroy(m->GetObject());
    // Destruction is deferred, so a frame has to run before OnDestroy withdraws the entry.
    rt.Step(0.1);
    EXPECT_EQ(rt.GetServices().Get<Manager>(), nullptr);
    EXPECT_FALSE(Manager::instance);
}

TEST(Services, WithdrawingAnotherProviderLeavesTheEntryAndAGoneProviderIsNeverReturned)
{
    Services services;
    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    services.Provide<int>(first.get(), first);
    services.Provide<int>(second.get(), second);
    // The entry now belongs to second, so a withdrawal by first must not match it.
    services.Withdraw<int>(first.get());
    EXPECT_EQ(services.Get<int>(), second.get()) << "a replaced provider cannot take the newer one off";
    // Frees the provider without calling Withdraw, leaving only the weak reference to reveal that
    // it is gone.
    second.reset();
    EXPECT_EQ(services.Get<int>(), nullptr) << "a provider that went without withdrawing is not handed out";
}

TEST(Services, EntriesBelongToTheirRuntime)
{
    {
        Runtime rt;
        rt.CreateObject("m")->AddComponent<Manager>();
        EXPECT_TRUE(Manager::instance);
    }
    EXPECT_FALSE(Manager::instance) << "no runtime, no service";
    // A new runtime starts with no Manager, even though an earlier one had registered its own.
    Runtime fresh;
    EXPECT_FALSE(Manager::instance);
}
