#pragma once
#include "engine/automation/AutomationServer.h"

#include <string>

// The headless demo: walks the app as a person would (loading, every intro page, home, settings
// opened and closed) through the automation commands, writing a screenshot of each screen it
// reaches into dir, and prints their paths at the end. Returns the exit status.
int RunDemoTour(wp::AutomationServer& server, const std::string& dir);
