/*
 * Each Log method builds an event name and a parameter list and hands both to Send, which looks up
 * the analytics service and deals with failures. The lookup is repeated for each event, so an
 * event sent while no service is registered is dropped with an error line and not queued. Most Log
 * methods first write their own progress line, which therefore appears even when the event itself
 * does not get through.
 */
#include "app/ads/AnalyticsManager.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "framework/SurvivingInstance.h"

#include <exception>

void AnalyticsManager::Awake()
{
    ProvideSurvivingInstance(this);
}

void AnalyticsManager::OnDestroy()
{
    GetRuntime().GetServices().Withdraw<AnalyticsManager>(this);
}

void AnalyticsManager::Send(const std::string& name, const std::vector<wp::AnalyticsParameter>& parameters)
{
    // A refused event (false plus a text in error) and a thrown std::exception both end in one log
    // line, so game code can log events without handling errors.
    try {
        auto* service = GetRuntime().GetServices().Find<wp::AnalyticsService>();
        if (!service) {
            wp::Log::Error("Analytics event {} not logged: no analytics service.", name);
            return;
        }
        std::string error;
        if (!service->LogEvent(name, parameters, &error))
            wp::Log::Error("Analytics event {} not logged: {}", name, error);
    } catch (const std::exception& e) {
        wp::Log::Error("Analytics event {} not logged: {}", name, e.what());
    }
}

void AnalyticsManager::LogAdsEvent(const std::string& eventName, const std::string& placement, const std::string& error)
{
    Send(eventName, { { "placement", placement }, { "error", error } });
}

void AnalyticsManager::LogCountEnvent(const std::string& eventName)
{
    // Log readers look for this file's error-level progress lines, marks and all.
    wp::Log::Error("====LOG {}", eventName);
    Send(eventName, {});
}

void AnalyticsManager::LogLevelStartEvent(const std::string& minigame, int seasonIndex)
{
    // The index goes in as passed, without offset or padding: 3 gives "season_3_start".
    const std::string name = "season_" + std::to_string(seasonIndex) + "_start";
    wp::Log::Error("====Level start {} {}", name, minigame);
    Send(name, { { "minigame", minigame } });
}

void AnalyticsManager::LogLevelWinEvent(const std::string& minigame, int seasonIndex)
{
    const std::string name = "season_" + std::to_string(seasonIndex) + "_completed";
    wp::Log::Error("====Level completed {} {}", name, minigame);
    Send(name, { { "minigame", minigame } });
}

void AnalyticsManager::LogLevelFailedEvent(const std::string& minigame, int seasonIndex)
{
    const std::string name = "season_" + std::to_string(seasonIndex) + "_failed";
    wp::Log::Error("====Level failed {} {}", name, minigame);
    Send(name, { { "minigame", minigame } });
}

void AnalyticsManager::LogMiniGameEvent(const std::string& minigame, const std::string& state)
{
    wp::Log::Error("====Minigame {} {}", state, minigame);
    // The state is part of the event name, so each distinct state becomes an event of its own:
    // "win" gives "minigame_win".
    Send("minigame_" + state, { { "minigame", minigame } });
}

void AnalyticsManager::LogSelectEvent(const std::string& mode, const std::string& charName)
{
    const std::string name = mode + "_selected";
    wp::Log::Error("====SELECT {} {}", name, charName);
    Send(name, { { "character", charName } });
}

void AnalyticsManager::LogStepEvent(const std::string& step)
{
    wp::Log::Error("====STEP {}", step);
    // Here the step is only a parameter value, so all steps share one event name.
    Send("step_intro", { { "step", step } });
}
