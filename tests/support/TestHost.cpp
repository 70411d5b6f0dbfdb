#include "tests/support/TestHost.h"

namespace wp::test {

void TestHost::RunFrames(int n)
{
    for (int i = 0; i < n; ++i)
        _runtime.Step(1.0 / FramesPerSecond());
}

// Background work would need real time to finish; in-process tests have none, so one frame
// delivers whatever is already queued.
int TestHost::Settle(double)
{
    RunFrames(1);
    return _runtime.Dispatcher().PendingWork();
}

std::string TestHost::Screenshot(const std::string&) { return "this host draws nothing"; }

} // namespace wp::test
