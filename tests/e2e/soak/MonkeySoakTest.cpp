// A long random session, as a bored person would poke at the app: it must keep answering, and
// at the end everything it stored must still be readable, with nothing set aside as unreadable.
// CI runs a few virtual minutes; WP_SOAK_MINUTES=20 (and WP_SOAK_SEED=N to replay or vary it)
// gives the long run; WP_SOAK_VERBOSE=1 prints every step.
#include "app/data/Base64.h"
#include "tests/support/AppProcess.h"
#include "tests/support/Command.h"
#include "tests/support/Monkey.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fs = std::filesystem;
using wp::test::AppProcess;
using wp::test::Monkey;

namespace {

// Takes the variable only when the whole text is a number above zero. "20" gives 20, while "20m",
// "0", "-1", an empty value and an unset variable all give the fallback.
double EnvNumber(const char* name, double fallback)
{
    const char* v = std::getenv(name);
    if (!v || !*v)
        return fallback;
    char* end = nullptr;
    double d = std::strtod(v, &end);
    return end && *end == '\0' && d > 0 ? d : fallback;
}

std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What is wrong with one stored file; empty when it reads back.
std::string Unreadable(const fs::path& file)
{
    // The name is judged before the content: "prefs.json.unreadable" has the extension
    // ".unreadable", which no branch below handles, so it would otherwise pass.
    const std::string name = file.filename().string();
    if (name.find(".unreadable") != std::string::npos || name.find(".corrupt") != std::string::npos)
        return "set aside as unreadable";
    if (name.find(".tmp") != std::string::npos)
        return "a half-done save left behind";
    const std::string ext = file.extension().string();
    const std::string text = ReadText(file);
    if (ext == ".json") {
        // With exceptions off, bad text comes back as a discarded value, which turns into a
        // message here and does not abort the scan.
        auto doc = nlohmann::json::parse(text, nullptr, false);
        if (doc.is_discarded())
            return "not JSON";
        if (name == "prefs.json") {
            for (auto& [key, entry] : doc.items()) {
                if (key.find(".unreadable") != std::string::npos)
                    return "preference " + key + " was set aside as unreadable";
                // This shape check on every entry comes before the UserData block, which reads
                // "value" without asking whether it is there.
                if (!entry.is_object() || !entry.contains("type") || !entry.contains("value"))
                    return "preference " + key + " has no type and value";
            }
            if (doc.contains("UserData")) {
                // The user record is wrapped twice: a Base64 string inside the preference holds
                // JSON text, and both layers have to open and yield an object.
                auto user = Base64::Decode(doc["UserData"]["value"].get<std::string>());
                if (!user || !nlohmann::json::parse(*user, nullptr, false).is_object())
                    return "the user record does not decode";
            }
        }
    } else if (ext == ".jsonl") {
        std::istringstream lines(text);
        int n = 0;
        for (std::string line; std::getline(lines, line);) {
            // Counts blank lines too, so the reported number is the real line in the file.
            ++n;
            if (!line.empty() && nlohmann::json::parse(line, nullptr, false).is_discarded())
                return "line " + std::to_string(n) + " is not JSON";
        }
    } else if (ext == ".mp4") {
        // At this log level ffprobe prints only errors, so any text on its error stream counts as
        // damage even when it exits with 0.
        auto probe = wp::test::RunCommand({ "ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file.string() });
        if (probe.exitCode != 0 || !probe.errors.empty())
            return "ffprobe cannot read it: " + probe.errors;
    }
    // Files of other types are judged by name alone.
    return {};
}

} // namespace

TEST(MonkeySoak, RandomTapsDragsTypingPausesAndKnobsForMinutesLeaveTheAppAnsweringAndItsDataReadable)
{
    // The seed passes through a double, which holds whole numbers exactly up to 2^53. A seed of 0
    // cannot be chosen, since it selects the fallback.
    const uint64_t seed = static_cast<uint64_t>(EnvNumber("WP_SOAK_SEED", 20261224));
    const double seconds = 60 * EnvNumber("WP_SOAK_MINUTES", 3);
    SCOPED_TRACE("seed " + std::to_string(seed) + " (WP_SOAK_SEED replays it)");

    // The app and the monkey share one seed and the app's clock starts at a fixed moment, so that
    // a failing session can be replayed.
    AppProcess app({ "--seed", std::to_string(seed), "--now", "2026-03-07T14:05:09" });
    Monkey monkey(app, seed);
    const bool verbose = std::getenv("WP_SOAK_VERBOSE") != nullptr;
    int steps = 0;
    try {
        while (monkey.Seconds() < seconds) {
            std::string did = monkey.Step();
            ++steps;
            if (verbose)
                std::printf("[%.1fs] %s\n", monkey.Seconds(), did.c_str());
        }
    } catch (const std::exception& e) {
        // FAIL leaves the test here, so after a broken session the stored files are not examined.
        FAIL() << e.what() << "\nafter " << steps << " steps; the last ones:\n" << monkey.Recent();
    }
    RecordProperty("steps", steps);
    const fs::path data = app.DataDir();
    // The files are read after the app has quit, so the folder must outlive the process; the test
    // deletes it at the end.
    app.KeepData();
    ASSERT_EQ(app.Quit(), 0) << monkey.Recent();

    int checked = 0;
    for (auto it = fs::recursive_directory_iterator(data); it != fs::recursive_directory_iterator(); ++it) {
        if (!it->is_regular_file())
            continue;
        ++checked;
        EXPECT_EQ(Unreadable(it->path()), "") << fs::relative(it->path(), data).string();
    }
    // Without this, an empty data folder would count as a clean result.
    EXPECT_GT(checked, 0) << "nothing was stored at all";
    std::error_code ec;
    fs::remove_all(data, ec);
    std::printf("soak: %d steps over %.0f s of virtual time, %d refused commands, %d stored files read back\n", steps,
        monkey.Seconds(), monkey.Refused(), checked);
}
