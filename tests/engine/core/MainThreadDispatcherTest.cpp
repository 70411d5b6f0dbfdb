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

} // namespace
