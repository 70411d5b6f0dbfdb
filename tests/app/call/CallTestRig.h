/*
 * Runs permission and torch code on a bare runtime, without the home scene. The constructor opens
 * the preferences, sets the knobs and provides the services; a test then steps time with Seconds
 * and reads the results from the recorded events.
 */
#pragma once
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/EventOpener.h"
#include "engine/platform/EventTorch.h"
#include "engine/platform/Knobs.h"
#include "engine/platform/ScriptedPermissions.h"
#include "tests/support/TempDir.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace calltest {

// A runtime with preferences in a temporary folder and the scripted phone's permission, torch and
// opener, driven by the knobs given (the automation protocol's names).
class PhoneRig {
public:
    explicit PhoneRig(std::initializer_list<std::pair<const char*, nlohmann::json>> settings = {})
    {
        wp::Log::SetConsoleEnabled(false);
        rt.Prefs().Open(dir.path / "prefs.json");
        for (auto& [key, value] : settings)
            knobs.Set(key, value);
        rt.GetServices().Provide<wp::PermissionService>(std::make_shared<wp::ScriptedPermissions>(rt, knobs));
        rt.GetServices().Provide<wp::SystemOpener>(std::make_shared<wp::EventOpener>(rt.Events()));
        ProvideTorch(std::make_shared<wp::EventTorch>(rt.Events()));
    }

    // Calling this again replaces the constructor's torch, which lets a test put in a failing or
    // absent one.
    void ProvideTorch(std::shared_ptr<wp::Torch> torch) { rt.GetServices().Provide<wp::Torch>(std::move(torch)); }

    void Seconds(double seconds)
    {
        // Adding 0.5 rounds to the nearest frame, so 0.45 s gives 27 steps and floating-point
        // error cannot lose one.
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i)
            rt.Step(1.0 / 60);
    }

    std::vector<bool> TorchSwitches(int64_t since = 0)
    {
        std::vector<bool> out;
        for (auto& e : rt.Events().OfKind("torch", since))
            out.push_back(e["on"].get<bool>());
        return out;
    }
    size_t Dialogs() { return rt.Events().OfKind("permission_dialog").size(); }

    // The folder and the knobs come before the runtime so that they are destroyed after it.
    wp::test::TempDir dir;
    wp::Knobs knobs;
    wp::Runtime rt;
};

} // namespace calltest
