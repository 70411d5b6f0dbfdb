#pragma once
#include "app/tour/TourDriver.h"
#include "engine/automation/AutomationServer.h"

#include <string>

// The headless demo: walks the app as a person would (loading, every intro page, home, then each
// part of the app) through the automation commands, writing a screenshot of each screen it
// reaches into dir and an index.html that shows them by part with what was done to reach each,
// and prints their paths at the end. Returns the exit status.
int RunDemoTour(wp::AutomationServer& server, const std::string& dir, const TourDriver::RunFacts& facts = {});
