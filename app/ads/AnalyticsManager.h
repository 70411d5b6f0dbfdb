#pragma once
#include "engine/core/Component.h"
#include "engine/core/ServiceAccess.h"
#include "engine/platform/AnalyticsService.h"

#include <string>
#include <vector>

// Turns the app's analytics calls into named events of the analytics service. A failing call is
// logged (error level) and otherwise ignored: the caller is never told. Survives scene changes;
// a second instance removes itself.
class AnalyticsManager : public wp::Component, public wp::ServiceAccess<AnalyticsManager> {
public:
    bool ISGunMode() const { return isGunMode; }
    void SetISGunMode(bool on) { isGunMode = on; }

    // Event eventName with "placement" and "error".
    void LogAdsEvent(const std::string& eventName, const std::string& placement, const std::string& error);
    // Event eventName without parameters.
    void LogCountEnvent(const std::string& eventName);
    // "season_{seasonIndex}_start" / "_completed" / "_failed" with "minigame".
    void LogLevelStartEvent(const std::string& minigame, int seasonIndex);
    void LogLevelWinEvent(const std::string& minigame, int seasonIndex);
    void LogLevelFailedEvent(const std::string& minigame, int seasonIndex);
    // "minigame_{state}" with "minigame".
    void LogMiniGameEvent(const std::string& minigame, const std::string& state);
    // "{mode}_selected" with "character".
    void LogSelectEvent(const std::string& mode, const std::string& charName);
    // "step_intro" with "step".
    void LogStepEvent(const std::string& step);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Send(const std::string& name, const std::vector<wp::AnalyticsParameter>& parameters);

    bool isGunMode { false };
};
