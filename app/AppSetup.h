#pragma once
#include <functional>
#include <string>
#include <vector>

namespace wp {
class CommandRegistry;
}

// What the command line asks for.
struct AppOptions {
    bool headless { false };
    bool automation { false };
    std::string dataDir;
    std::string contentDir;
    std::string now;
    unsigned long long seed { 0 };
    int fps { 60 };
    std::vector<std::string> settings; // NAME=VALUE
    std::vector<std::string> knobs;    // KEY=VALUE, VALUE as JSON (a bare word is a string)
    std::string windowSize { "540x960" };
    // --size was given: headless screenshots take that size instead of the reference 1080x1920.
    bool sizeGiven { false };
    std::string tourDir;
    bool fromNotification { false }; // started by tapping one of the app's reminders
    bool postDueReminders { false };  // post the reminders due now and exit (the reminder timer)
    int answerCall { -1 };            // start into the ringing call of this caller (answered from its notification)
    std::string version;              // shown on the demo tour's page
};

// Builds the runtime and its services, loads settings and content, opens the loading scene and
// drives the frames until the app quits. Returns the process exit status (2: bad arguments,
// 3: bad content or settings). extraCommands, when given, adds to or wraps the automation commands
// before anything runs (the frame benchmark times frames around the tour's screenshots).
int RunApp(const AppOptions& options, const std::function<void(wp::CommandRegistry&)>& extraCommands = {});
