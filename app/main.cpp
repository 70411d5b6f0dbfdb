// The app binary: parses the command line and hands over to RunApp.
#include "app/AppSetup.h"
#include "app/data/AppSettings.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

// Returns 2 for a command line that cannot be parsed, CLI11's own exit code after help or version,
// and otherwise whatever RunApp returns.
int main(int argc, char** argv)
{
    AppOptions options;
    CLI::App cli { "Wobblepop: three cartoon friends call you on video, chat with you, sing on a sound board and dance in\n"
                   "your room through the camera (AR), recording clips. Without options it opens a 540x960 window;\n"
                   "ads and servers are local stand-ins.",
        "wobblepop" };
    // Puts the separator before each name but the first, so names A and B give "A, B" and an empty
    // list gives nothing.
    std::string settingNames;
    for (const auto& name : AppSettings::Names())
        settingNames += (settingNames.empty() ? "" : ", ") + name;
    // The setting names come from AppSettings at run time, so the help follows that list, while
    // the knob keys are written out here and need editing by hand.
    cli.footer("\n--set NAME=VALUE overrides one of the app's settings (content/settings.json, docs/content.md): " + settingNames
        + ".\n--knob KEY=VALUE sets the scripted phone before the first frame (docs/automation.md and the automation\n"
          "contract): camera.permission, camera.answer, camera.answer_delay, camera.devices, camera.rotation,\n"
          "camera.mirrored, internet, ads.rewarded.earn, ads.autoclose_seconds, review.result, gallery.result,\n"
          "http.offline, time_scale, and ads.FORMAT.fill|load_seconds|image_height for each ad format.\n"
          "--tour DIR writes DIR/NN-name.png for each screen and DIR/index.html, a page of them by part of the app.\n"
          "Window: the mouse is a finger (click to tap, drag to scroll or move the joystick), the wheel scrolls lists;\n"
          "in a text field Enter sends, Backspace deletes and Escape leaves it.");
    // WP_VERSION has to be a string literal, since it is joined to the text before it at compile
    // time.
    cli.set_version_flag("--version", "wobblepop " WP_VERSION, "Print the version and exit");
    // The flags and options below are bound by reference to fields of options and written during
    // the parse, so options must outlive it; one that is not given leaves its field at the
    // AppOptions default.
    cli.add_flag("--headless", options.headless, "No window: virtual clock, scripted devices");
    cli.add_flag("--automation", options.automation, "Read automation commands (one JSON object per line) on standard input");
    cli.add_option("--data-dir", options.dataDir,
        "Folder of the user's data [default: $XDG_DATA_HOME/wobblepop; the tour: a fresh temporary folder]");
    // The folder must already exist, or the parse fails before RunApp is reached.
    cli.add_option("--content", options.contentDir, "Folder of the content to load [default: the installed or built content]")
        ->check(CLI::ExistingDirectory);
    cli.add_option("--now", options.now, "Local wall-clock time at start, YYYY-MM-DDTHH:MM:SS [default: the real time]");
    cli.add_option("--seed", options.seed, "Seed of every random choice [default: the time; the tour: 1]");
    // Both ends are allowed: 1 and 1000 pass, 0 and 1001 are refused.
    cli.add_option("--fps", options.fps, "Frames per second of the headless clock [default: 60]")->check(CLI::Range(1, 1000));
    cli.add_option("--set", options.settings, "Override one of the app's settings: NAME=VALUE (names below) [default: none]");
    cli.add_option("--knob", options.knobs, "Set an automation knob before the first frame: KEY=VALUE, VALUE is JSON (keys below) [default: none]");
    auto* size = cli.add_option("--size", options.windowSize,
        "Window size, WxH [default: 540x960; headless screenshots: 1080x1920]");
    cli.add_option("--tour", options.tourDir,
        "Run the demo tour: screenshots and index.html into this folder [default: out/tour when headless without --automation]");
    cli.add_flag("--from-notification", options.fromNotification, "Started from one of the app's reminders (clears them from the tray)");
    cli.add_flag("--post-due-reminders", options.postDueReminders, "Post the reminders that are due now and exit (used by the reminder timer)");
    // 0 is accepted as a caller, while -1 is refused during the parse.
    cli.add_option("--answer-call", options.answerCall, "Start into the ringing call of this caller (answered from its notification)")
        ->check(CLI::NonNegativeNumber);
    // CLI11 derives the help and version exceptions from ParseError, so their handlers must come
    // first; otherwise asking for help would print an error and return 2.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "wobblepop: %s\nRun with --help for the options.\n", e.what());
        return 2;
    }
    // Must follow the parse, when the count is known. It tells an explicit --size 540x960 from no
    // --size at all.
    options.sizeGiven = size->count() > 0;
    options.version = WP_VERSION;
    return RunApp(options);
}
