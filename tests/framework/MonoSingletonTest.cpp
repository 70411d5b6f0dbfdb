/*
 * Pins down how a MonoSingleton service is found, created, initiated and dropped, using a service
 * that counts its Initiate calls and a component that asks for it too early. The tests work on a
 * Runtime of their own and read the counter, the current instance through Find, and the log
 * written since a mark. The count is the key: the creation step adds one, and a Get that meets an
 * empty slot adds another.
 */
#include "framework/MonoSingleton.h"

#include <gtest/gtest.h>

using namespace wp;

// Global namespace on purpose: the service's full type name appears in the messages.
class CountingService : public MonoSingleton<CountingService> {
public:
    int initiations { 0 };

protected:
    void Initiate() override { ++initiations; }
};

// Asks for the service from its own creation step, before the service's creation step has run.
class EarlyCaller : public Component {
public:
    CountingService* seen { nullptr };

protected:
    void Awake() override { seen = &CountingService::Get(); }
};

namespace {

// Counts whole-line matches only: the comparison yields 0 or 1 and is added to the sum.
int CountLines(int64_t since, const std::string& text)
{
    int n = 0;
    for (auto& l : Log::Since(since))
        n += l.text == text;
    return n;
}

} // namespace

TEST(MonoSingleton, MissingServiceIsCreatedAsATemporaryInstanceWithAWarning)
{
    Runtime rt;
    // Taken before the lookup, so that lines logged earlier do not count.
    int64_t mark = Log::Next();
    auto* first = &CountingService::Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetObject()->Name(), "Temp Instance of CountingService");
    EXPECT_EQ(first->initiations, 2); // its creation step, then the lookup's own step
    EXPECT_EQ(CountLines(mark, "No instance of CountingService, a temporary one is created."), 1);

    int64_t second = Log::Next();
    EXPECT_EQ(&CountingService::Get(), first);
    EXPECT_EQ(first->initiations, 2);
    EXPECT_EQ(Log::Next(), second); // nothing more is logged
}

TEST(MonoSingleton, ServiceFoundBeforeItsCreationStepIsInitiatedTwice)
{
    Runtime rt;
    EarlyCaller* caller = nullptr;
    CountingService* service = nullptr;
    // The order matters: the caller is created first, so its Awake looks the service up while that
    // one exists but has not yet taken the slot.
    rt.RegisterScene("S", [&](Runtime& r) {
        caller = r.CreateObject("caller")->AddComponent<EarlyCaller>();
        service = r.CreateObject("service")->AddComponent<CountingService>();
    });
    int64_t mark = Log::Next();
    rt.LoadScene("S");
    EXPECT_EQ(caller->seen, service);
    EXPECT_EQ(service->initiations, 2);
    EXPECT_EQ(CountLines(mark, "No instance of CountingService, a temporary one is created."), 0);
}

TEST(MonoSingleton, CreationStepTakesTheSlotAndQuitClearsIt)
{
    Runtime rt;
    auto* a = rt.CreateObject("a")->AddComponent<CountingService>();
    EXPECT_EQ(&CountingService::Get(), a);
    EXPECT_EQ(a->initiations, 1); // slot already held: the lookup adds no second step
    // The newer instance takes the slot over although the first one is still alive.
    auto* b = rt.CreateObject("b")->AddComponent<CountingService>();
    EXPECT_EQ(&CountingService::Get(), b);
    rt.Quit();
    EXPECT_FALSE(CountingService::Find());
}

TEST(MonoSingleton, SlotIsEmptyInANewRuntime)
{
    {
        Runtime rt;
        rt.CreateObject("a")->AddComponent<CountingService>();
        EXPECT_TRUE(CountingService::Find());
    }
    // The first runtime went out of scope without a call to Quit, so its destruction alone has to
    // empty the slot.
    Runtime fresh;
    EXPECT_FALSE(CountingService::Find());
}

TEST(MonoSingleton, FindNeverCreatesAndSeesOnlyAnAwakeInstance)
{
    Runtime rt;
    int64_t mark = Log::Next();
    EXPECT_EQ(CountingService::Find(), nullptr);
    EXPECT_EQ(CountLines(mark, "No instance of CountingService, a temporary one is created."), 0);
    EXPECT_EQ(rt.LoadedScenes()[0]->Roots().size(), 0u) << "nothing was created";
    auto* s = rt.CreateObject("s")->AddComponent<CountingService>();
    EXPECT_EQ(CountingService::Find(), s);
    EXPECT_EQ(&CountingService::Get(), s);
    rt.Destroy(s->GetObject());
    // The slot is checked after one step, so the test does not demand that Destroy acts at once.
    rt.Step(0.1);
    EXPECT_EQ(CountingService::Find(), nullptr) << "a destroyed service withdraws";
}
