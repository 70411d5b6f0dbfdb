// The app as a person installs it: into a prefix of their choosing, or from the Debian package.
#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using wp::test::RunCommand;
using wp::test::TempDir;

namespace {

// Part of the installed names of the desktop entry, the metainfo file and the icons, and also the
// Icon value inside the desktop entry.
const std::string AppId = "com.wobblepop.app";

// A file that cannot be opened gives an empty string, so callers see a failed comparison and not
// an error about the file.
std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Width and height from a PNG's header; 0 x 0 for anything else.
std::pair<int, int> PngSize(const fs::path& p)
{
    // A PNG starts with an 8-byte signature whose bytes 1 to 3 spell "PNG". The header chunk
    // follows with 4 bytes of length and 4 of type, which puts the width at byte 16 and the height
    // at byte 20: 24 bytes are enough.
    std::string head = ReadText(p).substr(0, 24);
    if (head.size() < 24 || head.compare(1, 3, "PNG") != 0)
        return { 0, 0 };
    // PNG numbers are big-endian: bytes 0, 0, 1, 0 give 256. The cast keeps bytes above 127 from
    // turning negative and spoiling the bits already gathered.
    auto be32 = [&](size_t at) {
        int v = 0;
        for (size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<unsigned char>(head[at + i]);
        return v;
    };
    return { be32(16), be32(20) };
}

// Returns the first capture group of each match, in text order, so the pattern needs a group.
std::vector<std::string> Matches(const std::string& text, const std::string& pattern)
{
    std::vector<std::string> found;
    // A named variable because the iterators keep pointing at the regex while the loop runs.
    std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1].str());
    return found;
}

std::string Trim(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

// Each test installs the build into a fresh prefix of its own. If that install fails, the
// assertion in SetUp keeps the test body from running.
class Install : public testing::Test {
protected:
    void SetUp() override
    {
        auto r = RunCommand({ "cmake", "--install", WP_BINARY_DIR, "--prefix", prefix.path.string() });
        ASSERT_EQ(r.exitCode, 0) << r.output << r.errors;
    }

    fs::path Installed(const std::string& relative) const { return prefix.path / relative; }
    // Asks the installed program and returns its whole line, such as "wobblepop 1.2.3". Callers
    // that want the bare number skip the 10 characters of "wobblepop " with substr(10).
    std::string Version() const { return Trim(RunCommand({ Installed("bin/wobblepop").string(), "--version" }).output); }

    TempDir prefix { "wp-prefix" };
};

} // namespace

TEST_F(Install, TheInstalledAppRunsItsTourFromAnotherFolderOnItsOwnContent)
{
    ASSERT_TRUE(fs::is_regular_file(Installed("share/wobblepop/settings.json")));
    TempDir elsewhere("wp-cwd"), home("wp-home"), tour("wp-installed-tour");
    const fs::path dataHome = home.path / "data";
    auto r = RunCommand({ Installed("bin/wobblepop").string(), "--headless", "--tour", tour.path.string() },
        { .workingDir = elsewhere.path, .environment = { { "HOME", home.path.string() }, { "XDG_DATA_HOME", dataHome.string() } } });
    ASSERT_EQ(r.exitCode, 0) << r.output << r.errors.substr(0, 4000);

    // The content came from the prefix, never from the build that made it.
    auto urls = Matches(r.errors, "URL : file://([^\\s]+)");
    ASSERT_FALSE(urls.empty()) << "the tour downloads the call videos from the content";
    for (const auto& url : urls)
        EXPECT_EQ(url.rfind(Installed("share/wobblepop").string() + "/", 0), 0u) << url;

    // The tour meets the app as a first-time user on a folder of its own: the user's data home is
    // left alone and nothing lands in the working folder.
    EXPECT_FALSE(fs::exists(dataHome / "wobblepop"));
    EXPECT_TRUE(fs::is_empty(elsewhere.path));

    // Every store screenshot the metainfo names is a picture the tour still takes.
    auto shots = Matches(ReadText(Installed("share/metainfo/" + AppId + ".metainfo.xml")), "/screenshots/([a-z0-9-]+)\\.png");
    ASSERT_FALSE(shots.empty());
    std::set<std::string> taken;
    for (auto& entry : fs::directory_iterator(tour.path)) {
        std::string name = entry.path().stem().string();
        taken.insert(name.substr(name.find('-') + 1));
    }
    for (const auto& shot : shots)
        EXPECT_TRUE(taken.count(shot)) << shot << " is named in the metainfo but the tour no longer takes it";

    EXPECT_TRUE(std::regex_match(Version(), std::regex("wobblepop [0-9]+\\.[0-9]+\\.[0-9]+"))) << Version();
}

TEST_F(Install, DesktopEntryIconsAndMetainfoAreValid)
{
    const fs::path desktop = Installed("share/applications/" + AppId + ".desktop");
    const fs::path metainfo = Installed("share/metainfo/" + AppId + ".metainfo.xml");
    auto entry = RunCommand({ "desktop-file-validate", desktop.string() });
    EXPECT_EQ(entry.exitCode, 0) << entry.output << entry.errors;
    // The validator can exit with 0 and still print warnings, so its output has to be empty as
    // well.
    EXPECT_EQ(entry.output + entry.errors, "") << "warnings too";
    // --no-net keeps the result independent of whether the links in the metainfo can be reached.
    auto info = RunCommand({ "appstreamcli", "validate", "--no-net", metainfo.string() });
    EXPECT_EQ(info.exitCode, 0) << info.output << info.errors;
    // The tree as a software centre reads it: metainfo, desktop entry and icon found together.
    auto tree = RunCommand({ "appstreamcli", "validate-tree", "--no-net", prefix.path.string() });
    EXPECT_EQ(tree.exitCode, 0) << tree.output << tree.errors;

    std::string text = ReadText(desktop);
    // The newlines on both sides pin the complete line: an extra argument after the command, or a
    // key that only ends in "Exec", does not match.
    EXPECT_NE(text.find("\nExec=wobblepop\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=" + AppId + "\n"), std::string::npos) << text;
    // The closing quote makes the version exact, so 1.2.3 does not pass for 1.2.30.
    EXPECT_NE(ReadText(metainfo).find("<release version=\"" + Version().substr(10) + "\""), std::string::npos);

    for (int size : { 32, 48, 64, 128, 256 }) {
        const fs::path icon = Installed(fmt::format("share/icons/hicolor/{0}x{0}/apps/{1}.png", size, AppId));
        EXPECT_EQ(PngSize(icon), std::make_pair(size, size)) << icon;
    }
}

TEST_F(Install, DebianPackageHoldsTheAppAndDependsOnTheLibrariesItUses)
{
    TempDir out("wp-package");
    // Fast compression keeps the test short; the contents and fields are what it checks.
    auto pack = RunCommand({ "cpack", "--config", std::string(WP_BINARY_DIR) + "/CPackConfig.cmake", "-B", out.path.string(),
        "-D", "CPACK_DEBIAN_COMPRESSION_TYPE=gzip" });
    ASSERT_EQ(pack.exitCode, 0) << pack.output << pack.errors;
    const std::string version = Version().substr(10);
    const std::string arch = Trim(RunCommand({ "dpkg", "--print-architecture" }).output);
    const fs::path deb = out.path / ("wobblepop_" + version + "_" + arch + ".deb");
    ASSERT_TRUE(fs::is_regular_file(deb)) << pack.output;

    auto list = RunCommand({ "dpkg-deb", "-c", deb.string() });
    ASSERT_EQ(list.exitCode, 0) << list.errors;
    for (const std::string& file : std::vector<std::string> { "./usr/bin/wobblepop", "./usr/share/wobblepop/settings.json",
             "./usr/share/wobblepop/pictures/app_icon.png", "./usr/share/applications/" + AppId + ".desktop",
             "./usr/share/metainfo/" + AppId + ".metainfo.xml", "./usr/share/icons/hicolor/256x256/apps/" + AppId + ".png" })
        EXPECT_NE(list.output.find(" " + file + "\n"), std::string::npos) << file;
    EXPECT_EQ(Matches(list.output, " \\./usr/bin/([^\n]+)\n"), std::vector<std::string> { "wobblepop" })
        << "the app is the only program (no test or benchmark)";

    auto field = [&](const std::string& name) { return Trim(RunCommand({ "dpkg-deb", "-f", deb.string(), name }).output); };
    EXPECT_EQ(field("Package"), "wobblepop");
    EXPECT_EQ(field("Version"), version);
    EXPECT_EQ(field("Architecture"), arch);
    // Computed from the binary's libraries, plus the fonts the text is drawn with and the camera
    // device library loaded at run time.
    const std::string depends = field("Depends");
    for (const char* package : { "libc6", "libsdl2-2.0-0", "libpango-1.0-0", "libpangocairo-1.0-0", "libavcodec", "libavdevice",
             "libcurl4", "libssl3", "fonts-dejavu-core", "fonts-noto-color-emoji" })
        EXPECT_NE(depends.find(package), std::string::npos) << package << " missing from: " << depends;
}
