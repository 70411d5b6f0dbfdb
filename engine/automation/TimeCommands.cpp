/*
 * Moves the virtual clock on request and replies with where it stands afterwards. The handlers run
 * frames through the host, never the runtime directly, and share Clocks for the reply.
 */
#include "engine/automation/CommandRegistry.h"

namespace wp {

namespace {
    nlohmann::json Clocks(const Runtime& rt)
    {
        const auto& t = rt.GetTime();
        return { { "time", t.time }, { "realtime", t.unscaledTime }, { "frame", t.frameCount } };
    }
}

void RegisterTimeCommands(CommandRegistry& registry)
{
    registry.Add("frames", [](const nlohmann::json& req, AutomationContext& ctx) {
        double n = RequireNumber(req, "n");
        // The range is checked before the cast, because converting a double that does not fit an
        // int is undefined.
        if (n < 0 || n > 10'000'000)
            throw AutomationError("\"n\" must be between 0 and 10000000");
        ctx.host.RunFrames(static_cast<int>(n));
        return Clocks(ctx.runtime);
    });
    registry.Add("advance", [](const nlohmann::json& req, AutomationContext& ctx) {
        double seconds = RequireNumber(req, "seconds");
        if (seconds < 0 || seconds > 1e6)
            throw AutomationError("\"seconds\" must be between 0 and 1000000");
        double target = ctx.runtime.GetTime().time + seconds;
        // At time scale 0 game time never moves; give up after the real-time equivalent.
        int64_t guard = static_cast<int64_t>((seconds + 1) * ctx.host.FramesPerSecond() * 1000) + 10;
        // The 1e-9 slack keeps rounding in the summed frame times from costing one more frame. For
        // 1 second at 60 fps the guard allows (1 + 1) * 60 * 1000 + 10 = 120010 frames.
        while (ctx.runtime.GetTime().time + 1e-9 < target && guard-- > 0 && !ctx.runtime.HasQuit()) {
            // Checked before each frame, since the game may set the scale to 0 partway through.
            if (ctx.runtime.TimeScale() <= 0)
                throw AutomationError("game time does not advance at time scale 0");
            ctx.host.RunFrames(1);
        }
        return Clocks(ctx.runtime);
    });
    registry.Add("settle", [](const nlohmann::json& req, AutomationContext& ctx) {
        double timeout = OptionalNumber(req, "timeout", 10);
        int pending = ctx.host.Settle(timeout);
        auto reply = Clocks(ctx.runtime);
        // Above zero when the timeout or a quit ended the wait with work still outstanding.
        reply["pending"] = pending;
        return reply;
    });
}

} // namespace wp
