#include "tests/support/AppProcess.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What a tour run printed, and the steps it reported as failed (its "tour: " lines on standard
// error): a missing picture is much easier to chase with the step that did not happen beside it.
struct TourRun {
    std::string printed;
    std::string problems;
};

// Runs the headless tour into out; a failed run fails the test.
TourRun RunTour(const fs::path& out, const std::string& extraArgs = "")
{
    wp::test::TempDir data("wp-tour-data");
    wp::test::TempDir logs("wp-tour-logs");
    const fs::path errors = logs.path / "stderr.txt";
    std::string cmd = wp::test::AppProcess::Binary().string() + " --headless --tour '" + out.string() + "' --data-dir '"
        + data.path.string() + "' " + extraArgs + " 2>'" + errors.string() + "'";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (!pipe)
        return {};
    TourRun run;
    std::string& printed = run.printed;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        printed.append(buffer, n);
    int status = ::pclose(pipe);
    std::ifstream log(errors);
    for (std::string line; std::getline(log, line);)
        if (line.rfind("tour: ", 0) == 0)
            run.problems += line + "\n";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << printed << run.problems;
    return run;
}

// Width and height from the header of a real PNG (signature checked); zeros otherwise.
std::pair<unsigned, unsigned> PngSize(const fs::path& file)
{
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return {};
    unsigned char head[24] {};
    size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (n != sizeof head || head[1] != 'P' || head[2] != 'N' || head[3] != 'G')
        return {};
    unsigned width = head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19];
    unsigned height = head[20] << 24 | head[21] << 16 | head[22] << 8 | head[23];
    return { width, height };
}

// The screens of the whole app, in the order a first-time user meets them.
const std::vector<std::string>& WholeAppScreens()
{
    static const std::vector<std::string> screens { "loading", "intro-page-1", "home", "settings", "language",
        "call-list", "call-ringing", "video-call", "call-ended", "call-schedule-chooser", "call-list-scheduled",
        "call-schedule-cancel", "rating-stars", "feed-list", "feed-playing",
        "feed-unlock-popup", "soundboard-playing", "soundboard-mrec-open", "chat-list", "chat-conversation",
        "chat-typing", "chat-notification", "native-full-screen", "native-list-row", "ar-woodknocker-idle",
        "ar-rootstomp-idle", "ar-finstep-idle", "recording", "record-save", "album", "viewer", "camera-permission",
        "app-open-ad", "no-internet" };
    return screens;
}

// The names of the tour's pictures ("07-home.png" is "home"), in the tour's order.
std::vector<std::string> PictureNames(const fs::path& dir)
{
    std::vector<std::string> files;
    for (auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".png")
            files.push_back(entry.path().stem().string());
    std::sort(files.begin(), files.end());
    for (auto& name : files)
        name = name.substr(name.find('-') + 1);
    return files;
}

} // namespace

// The run command's headless demo: it walks the app and leaves a real picture of each screen.
TEST(DemoTour, WritesAScreenshotOfEachScreenItReachesAndNamesThem)
{
    wp::test::TempDir out("wp-tour");
    const TourRun run = RunTour(out.path);
    const std::string& printed = run.printed;

    // Every screen a user can reach, once each.
    const auto names = PictureNames(out.path);
    for (const std::string& screen : WholeAppScreens()) {
        EXPECT_EQ(std::count(names.begin(), names.end(), screen), 1) << "screenshots of " << screen << "\n" << run.problems;
        for (auto& entry : fs::directory_iterator(out.path)) {
            std::string name = entry.path().filename().string();
            if (name.find("-" + screen + ".png") == std::string::npos)
                continue;
            EXPECT_NE(printed.find(entry.path().string()), std::string::npos) << name << " is not printed";
            // A real PNG of the portrait screen.
            EXPECT_EQ(PngSize(entry.path()), std::make_pair(1080u, 1920u)) << name;
        }
    }
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "a screen photographed twice";

    // The index page shows every picture once, in the tour's order, with its name.
    std::ifstream in(out.path / "index.html");
    std::stringstream page;
    page << in.rdbuf();
    std::vector<std::string> pictures;
    for (auto& entry : fs::directory_iterator(out.path))
        if (entry.path().extension() == ".png")
            pictures.push_back(entry.path().filename().string());
    std::sort(pictures.begin(), pictures.end());
    ASSERT_FALSE(pictures.empty());
    size_t at = 0;
    for (const std::string& picture : pictures) {
        size_t next = page.str().find("<img src=\"" + picture + "\"", at);
        ASSERT_NE(next, std::string::npos) << picture << " missing or out of order in index.html";
        std::string name = picture.substr(picture.find('-') + 1, picture.size() - picture.find('-') - 5);
        EXPECT_NE(page.str().find(name + "</figcaption>", next), std::string::npos) << name;
        // What was done to get there, above the name.
        size_t caption = page.str().find("<figcaption><p>", next);
        EXPECT_TRUE(caption != std::string::npos && page.str().find("</p>", caption) > caption + 20) << picture << ": no caption";
        at = next + 1;
    }
    // A section per part of the app, and what it takes to make the same pictures again.
    for (const char* part : { "First start", "Settings", "Video calls", "Chat", "AR camera", "Offline" })
        EXPECT_NE(page.str().find(std::string("<h2>") + part + "</h2>"), std::string::npos) << part;
    for (const char* fact : { "seed 1", "1080x1920", "Version " })
        EXPECT_NE(page.str().find(fact), std::string::npos) << fact;

    // A picture is taken because the screen changed: two in a row that are the same file mean a
    // caption that promises something the picture does not show.
    const std::set<std::pair<std::string, std::string>> meantToBeAlike {};
    auto bytes = [&](const std::string& file) {
        std::ifstream f(out.path / file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    for (size_t i = 1; i < pictures.size(); ++i)
        if (!meantToBeAlike.count({ pictures[i - 1], pictures[i] }))
            EXPECT_NE(bytes(pictures[i - 1]), bytes(pictures[i])) << pictures[i - 1] << " and " << pictures[i] << " are the same picture";
    // The intro's three pages, each photographed on its own.
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.starts_with("intro-page-"); }), 3);
}

// With a window size the tour's pictures are what that window would show.
TEST(DemoTour, TakesEveryScreenshotAtTheGivenWindowSize)
{
    wp::test::TempDir out("wp-tour-small");
    const TourRun run = RunTour(out.path, "--size 540x960");
    for (auto& entry : fs::directory_iterator(out.path)) {
        if (entry.path().extension() != ".png") // beside the tour's index.html
            continue;
        EXPECT_EQ(PngSize(entry.path()), std::make_pair(540u, 960u)) << entry.path().filename();
    }
    // The same walk as at the phone's size: every screen is there.
    const auto names = PictureNames(out.path);
    for (const std::string& screen : WholeAppScreens())
        EXPECT_EQ(std::count(names.begin(), names.end(), screen), 1) << "screenshots of " << screen << "\n" << run.problems;
}

// Every control a person sees on the top-most view of every picture of the tour takes a tap at
// its centre, at the phone's size and at half of it, with every ad format filled: none lies
// under an ad or another view. The tour checks each picture as it takes it and names every
// control it could not reach and what took the tap instead.
TEST(DemoTour, EveryControlOnEveryPictureTakesItsTapAtBothSizesWithEveryAdFilled)
{
    std::string fills;
    for (const char* format : { "interstitial", "rewarded", "banner", "mrec", "native", "app_open", "direct_interstitial" })
        fills += std::string(" --knob ads.") + format + ".fill=true";
    for (const char* size : { "1080x1920", "540x960" }) {
        SCOPED_TRACE(size);
        wp::test::TempDir out("wp-tour-reach");
        wp::test::TempDir data("wp-tour-data");
        std::string cmd = wp::test::AppProcess::Binary().string() + " --headless --tour '" + out.path.string()
            + "' --data-dir '" + data.path.string() + "' --size " + size + fills + " 2>&1";
        FILE* pipe = ::popen(cmd.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string printed;
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            printed.append(buffer, n);
        int status = ::pclose(pipe);
        std::istringstream lines(printed);
        int faults = 0;
        std::string problems;
        for (std::string line; std::getline(lines, line);) {
            if (line.find("unreachable on ") != std::string::npos) {
                ADD_FAILURE() << line;
                ++faults;
            } else if (line.rfind("tour: ", 0) == 0) {
                problems += line + "\n";
            }
        }
        EXPECT_EQ(faults, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the tour's other problems:\n" << problems;
        EXPECT_GE(PictureNames(out.path).size(), WholeAppScreens().size());
    }
}
