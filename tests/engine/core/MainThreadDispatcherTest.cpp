#include "engine/core/MainThreadDispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace wp;
using namespace std::chrono_literals;

namespace {

// What a waiter on the main thread sees of a worker: it wakes at the worker's post or at the end
// of its work, and only a wait for work that never reports runs out. The long bounds are never
// reached when the wake-up works; they only keep a broken one from hanging the run.
TEST(MainThreadDispatcher, AWaitEndsAtTheWorkersPostOrAtTheEndOfItsWork)
{
    for (bool posts : { true, false }) {
        SCOPED_TRACE(posts ? "a posted result" : "work that ends without a post");
        MainThreadDispatcher dispatcher;
        int ran = 0;
        dispatcher.BeginWork();
        std::thread worker([&] {
            if (posts)
                dispatcher.Post([&] { ++ran; });
            else
                dispatcher.EndWork();
        });
        EXPECT_TRUE(dispatcher.WaitForPost(10min));
        worker.join();
        dispatcher.Drain();
        EXPECT_EQ(ran, posts ? 1 : 0);
    }
}

TEST(MainThreadDispatcher, AWaitWithNothingPendingReturnsAtOnceAndOneForSilentWorkTimesOut)
{
    MainThreadDispatcher dispatcher;
    EXPECT_TRUE(dispatcher.WaitForPost(10min)) << "no work: nothing to wait for";
    dispatcher.Post([] { });
    dispatcher.BeginWork();
    EXPECT_TRUE(dispatcher.WaitForPost(10min)) << "a post not drained yet is ready at once";
    dispatcher.Drain();
    EXPECT_FALSE(dispatcher.WaitForPost(1ms)) << "work pending that has posted nothing";
    dispatcher.EndWork();
}

// A wait for jobs ends once every job's worker has posted its result (so the next Drain delivers
// all of them), and never waits for other work: a timer counted as work ends only as frames pass,
// which they do not while the main thread waits.
TEST(MainThreadDispatcher, AWaitForJobsEndsWhenEveryJobHasPostedAndIgnoresOtherWork)
{
    MainThreadDispatcher dispatcher;
    dispatcher.BeginWork(); // a timer: never ended during this test's waits
    EXPECT_TRUE(dispatcher.WaitForJobs(10min)) << "no job: nothing to wait for";

    int ran = 0;
    dispatcher.BeginJob();
    dispatcher.BeginJob();
    std::thread worker([&] {
        for (int i = 0; i < 2; ++i) {
            // A slow worker: the waiter must not give up on it before it is done.
            std::this_thread::sleep_for(50ms);
            dispatcher.Post([&] { ++ran; });
            dispatcher.EndJob();
        }
    });
    EXPECT_TRUE(dispatcher.WaitForJobs(10min));
    dispatcher.Drain();
    EXPECT_EQ(ran, 2) << "both results are there by the first drain after the wait";
    worker.join();
    EXPECT_EQ(dispatcher.PendingWork(), 1) << "only the timer is left";

    dispatcher.BeginJob();
    EXPECT_FALSE(dispatcher.WaitForJobs(1ms)) << "a job that has not ended";
    dispatcher.EndJob();
    dispatcher.EndWork();
    EXPECT_EQ(dispatcher.PendingWork(), 0);
}

} // namespace
