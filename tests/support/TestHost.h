#pragma once
#include "engine/automation/AutomationServer.h"
#include "engine/core/AppHost.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Knobs.h"

#include <nlohmann/json.hpp>
#include <string>

namespace wp::test {

// A minimal frame driver for automation tests in-process: each frame steps the runtime by
// 1/60 s of virtual time. No renderer, so screenshots are refused.
class TestHost : public AppHost {
public:
    explicit TestHost(Runtime& runtime) : _runtime(runtime) { }
    void RunFrames(int n) override;
    int Settle(double timeoutSeconds) override;
    std::string Screenshot(const std::string& file) override;
    int FramesPerSecond() const override { return 60; }

private:
    Runtime& _runtime;
};

// A runtime, the host, and an automation server with the given command families registered.
//     AutomationRig rig;
//     wp::RegisterInputCommands(rig.registry);
//     auto reply = rig.Send({ { "cmd", "tap_at" }, { "x", 10 }, { "y", 10 } });
struct AutomationRig {
    Runtime runtime;
    TestHost host { runtime };
    Knobs knobs;
    AutomationContext context { runtime, host, knobs };
    CommandRegistry registry;
    AutomationServer server { registry, context };

    nlohmann::json Send(const nlohmann::json& request) { return nlohmann::json::parse(server.HandleLine(request.dump())); }
};

} // namespace wp::test
