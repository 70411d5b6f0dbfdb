/*
 * Checks the registry through which a runtime hands out its services by type. A test component
 * enters itself when it awakes and withdraws when it is destroyed, and lookups go both through the
 * registry and through the component's own static Find and Get. Plain shared integers stand in as
 * providers where replacement and expiry are tested without a runtime.
 */
#include "engine/core/Runtime.h"
#include "engine/core/ServiceAccess.h"
#include "engine/core/Services.h"

#include <gtest/gtest.h>

using namespace wp;

namespace {

class Manager : public Component, public ServiceAccess<Manager> {
protected:
    void Awake() override { GetRuntime().GetServices().Provide<Manager>(this, weak_from_this()); }
    void OnDestroy() override { GetRuntime().GetServices().Withdraw<Manager>(this); }
};

} // namespace

TEST(Services, ProvidedComponentIsFoundUntilItIsDestroyed)
{
    Runtime rt;
    EXPECT_EQ(Manager::Find(), nullptr);
    auto* m = rt.CreateObject("m")->AddComponent<Manager>();
    EXPECT_EQ(rt.GetServices().Find<Manager>(), m);
    EXPECT_EQ(Manager::Find(), m);
    EXPECT_EQ(&Manager::Get(), m);
    EXPECT_EQ(&rt.GetServices().Get<Manager>(), m);
    EXPECT_TRUE(Manager::Find());
    rt.Destroy(m->GetObject());
    // The destruction is looked at only after a step has run.
    rt.Step(0.1);
    EXPECT_EQ(rt.GetServices().Find<Manager>(), nullptr);
    EXPECT_FALSE(Manager::Find());
}

TEST(Services, WithdrawingAnotherProviderLeavesTheEntryAndAGoneProviderIsNeverReturned)
{
    Services services;
    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    services.Provide<int>(first.get(), first);
    services.Provide<int>(second.get(), second);
    // The entry already belongs to second, so a withdrawal naming first must change nothing.
    services.Withdraw<int>(first.get());
    EXPECT_EQ(services.Find<int>(), second.get()) << "a replaced provider cannot take the newer one off";
    // Drops the last owner: the registry must not keep a provider alive, and has to notice that it
    // is gone.
    second.reset();
    EXPECT_EQ(services.Find<int>(), nullptr) << "a provider that went without withdrawing is not handed out";
}

TEST(Services, EntriesBelongToTheirRuntime)
{
    {
        Runtime rt;
        rt.CreateObject("m")->AddComponent<Manager>();
        EXPECT_TRUE(Manager::Find());
    }
    EXPECT_FALSE(Manager::Find()) << "no runtime, no service";
    Runtime fresh;
    EXPECT_FALSE(Manager::Find());
}

TEST(ServicesDeathTest, AServiceThatMustExistStopsTheProcessWhenMissing)
{
    // Following the null pointer would crash somewhere later, without the type's name.
    EXPECT_DEATH({ Services().Get<int>(); }, "");
    EXPECT_DEATH({ Runtime rt; Manager::Get(); }, "");
}
