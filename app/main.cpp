// The app binary: parses the command line and hands over to RunApp.
#include "app/AppSetup.h"

#include <CLI/CLI.hpp>
#include <cstdio>

int main(int argc, char** argv)
{
    AppOptions options;
    CLI::App cli { "Wobblepop" };
    cli.set_version_flag("--version", "wobblepop " WP_VERSION, "Print the version and exit");
    cli.add_flag("--headless", options.headless, "No window: virtual clock, scripted devices");
    cli.add_flag("--automation", options.automation, "Read automation commands (one JSON object per line) on standard input");
    cli.add_option("--data-dir", options.dataDir, "Folder of the user's data");
    cli.add_option("--content", options.contentDir, "Folder of the content to load")->check(CLI::ExistingDirectory);
    cli.add_option("--now", options.now, "Local wall-clock time at start, YYYY-MM-DDTHH:MM:SS");
    cli.add_option("--seed", options.seed, "Seed of every random choice");
    cli.add_option("--fps", options.fps, "Frames per second of the headless clock")->check(CLI::Range(1, 1000));
    cli.add_option("--set", options.settings, "Override one of the app's settings: NAME=VALUE");
    cli.add_option("--knob", options.knobs, "Set an automation knob before the first frame: KEY=VALUE (VALUE is JSON)");
    auto* size = cli.add_option("--size", options.windowSize, "Window size, WxH (headless: the screenshots' size)");
    cli.add_option("--tour", options.tourDir, "Run the demo tour, writing screenshots into this folder");
    cli.add_flag("--from-notification", options.fromNotification, "Started from one of the app's reminders (clears them from the tray)");
    cli.add_flag("--post-due-reminders", options.postDueReminders, "Post the reminders that are due now and exit (used by the reminder timer)");
    cli.add_option("--answer-call", options.answerCall, "Start into the ringing call of this caller (answered from its notification)")
        ->check(CLI::NonNegativeNumber);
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
    options.sizeGiven = size->count() > 0;
    return RunApp(options);
}
