/*
 * Checks a result type that holds either a value or an error text, and the mutex with its
 * condition variable. A small chain of steps logs which ones ran, so a test can see both the error
 * that came out and where the chain stopped. The mutex test holds its threads back on a flag, then
 * lets them raise one plain counter together, where a lost update would show in the total.
 */
#include "engine/core/Expected.h"
#include "engine/core/Mutex.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace wp;

namespace {

// A chain of steps as engine code writes them: each may fail, the first failure ends the chain.
struct Steps {
    std::vector<std::string> ran;
    std::string failAt;

    // Logs the name before deciding on failure, so a failing step is in the list too: with failAt
    // "count", ran ends as { "count" } and "check" never gets in.
    Expected<void> Step(const std::string& name)
    {
        ran.push_back(name);
        if (name == failAt)
            return Unexpected("cannot " + name);
        return {};
    }
    Expected<int> Count(const std::string& name, int n)
    {
        WP_TRY(Step(name));
        return n;
    }
    Expected<std::unique_ptr<int>> Make()
    {
        // Here the macro also yields the value, 4, when the step succeeds; on failure it returns
        // from Make with the error, so the lines below do not run.
        const int n = WP_TRY(Count("count", 4));
        WP_TRY(Step("check"));
        return std::make_unique<int>(n * 10);
    }
};

} // namespace

TEST(Expected, HoldsAValueOrAnError)
{
    Expected<int> value = 3;
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, 3);
    EXPECT_EQ(value.value_or(7), 3);

    Expected<int> failed = Unexpected("no video stream");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "no video stream");
    EXPECT_EQ(failed.value_or(7), 7);

    // A string value is a value, never mistaken for the error.
    Expected<std::string> text = std::string("abc");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->size(), 3u);

    Expected<void> done;
    EXPECT_TRUE(done);
    Expected<void> refused = Unexpected(std::string("refused"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "refused");
}

TEST(Expected, MovesOnlyValuesOutWhole)
{
    Expected<std::unique_ptr<int>> owned = std::make_unique<int>(5);
    // A unique_ptr cannot be copied, so the value has to be taken from an rvalue.
    std::unique_ptr<int> taken = std::move(owned).value();
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, 5);

    Expected<std::unique_ptr<int>> failed = Unexpected("out of memory");
    std::string why = std::move(failed).error();
    EXPECT_EQ(why, "out of memory");
}

TEST(Expected, ReadingTheWrongSideIsRefused)
{
#ifdef NDEBUG
    Expected<int> failed = Unexpected("gone");
    EXPECT_THROW((void)failed.value(), std::logic_error);
    Expected<int> value = 1;
    EXPECT_THROW((void)value.error(), std::logic_error);
    Expected<void> done;
    EXPECT_THROW((void)done.error(), std::logic_error);
    Expected<void> refused = Unexpected("no");
    EXPECT_THROW(refused.value(), std::logic_error);
#else
    GTEST_SKIP() << "asserts in debug builds";
#endif
}

TEST(Expected, TryStopsAtTheFirstFailure)
{
    struct Case {
        const char* failAt;
        std::vector<std::string> ran;
        const char* error; // empty: success
    };
    const Case cases[] = {
        { "", { "count", "check" }, "" },
        { "count", { "count" }, "cannot count" },
        { "check", { "count", "check" }, "cannot check" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAt);
        Steps steps;
        steps.failAt = c.failAt;
        auto made = steps.Make();
        EXPECT_EQ(steps.ran, c.ran);
        // Looks at the first character only: for "" that is the terminating zero, which selects
        // the success branch.
        if (*c.error) {
            ASSERT_FALSE(made);
            EXPECT_EQ(made.error(), c.error);
        } else {
            ASSERT_TRUE(made);
            EXPECT_EQ(**made, 40);
        }
    }
}

TEST(Mutex, LockExcludesOtherThreadsAndWaitsWake)
{
    Mutex mutex;
    ConditionVariable changed;
    int counter = 0;
    bool go = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            MutexLock lock(mutex);
            // The flag is tested in a loop because a wait may wake without cause, and a thread
            // that starts after the notification must not wait at all.
            while (!go)
                changed.Wait(lock);
            for (int i = 0; i < 1000; ++i) {
                // Letting go and taking it again mid-way must keep the count exact.
                if (i == 500) {
                    lock.Unlock();
                    lock.Lock();
                }
                ++counter;
            }
        });
    {
        MutexLock lock(mutex);
        go = true;
    }
    changed.NotifyAll();
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 4000);

    // The threads are joined and nobody notifies any more, so this wait can only run out.
    MutexLock lock(mutex);
    EXPECT_FALSE(changed.WaitFor(lock, std::chrono::milliseconds(1)));
}
