/*
 * Checks how a typed title becomes a file name and how a video is copied into an album folder. The
 * fixture supplies a small source file, and its Save turns the asynchronous SaveVideo into a
 * blocking call by draining the dispatcher until the callback has run. The tests then compare
 * three things: the returned path or error, the files on disk, and the "gallery" events. Knobs let
 * a test force a failure without breaking the disk.
 */
#include "engine/core/EventLog.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/platform/FolderGallery.h"
#include "engine/platform/Knobs.h"
#include "tests/support/TempDir.h"
#include "tests/support/Settle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

using namespace wp;
namespace fs = std::filesystem;

namespace {

TEST(GalleryFileNameTest, MakesEveryTypedNameSafe)
{
    // 250 bytes exceed the limit of 200; with 4 bytes for ".mp4" there is room for 196.
    const std::string longName(250, 'a');
    const std::string longVietnamese = [] {
        std::string s;
        // 100 characters of three bytes make 300 bytes, so the cut at 196 would fall inside the
        // 66th character.
        for (int i = 0; i < 100; ++i)
            s += "\xe1\xba\xa1"; // ạ, three bytes
        return s;
    }();
    // A stem with nothing left after cleaning, such as "..." or "", takes the fallback name. Each
    // invalid UTF-8 byte turns into one replacement character, so the two bad bytes give two.
    struct Case {
        std::string stem;
        std::string expected;
    } cases[] = {
        { "My clip", "My clip.mp4" },
        { "../x", "x.mp4" },
        { "a/b", "ab.mp4" },
        { "a\\b", "ab.mp4" },
        { std::string("a\0b", 3), "ab.mp4" },
        { "tab\there\nnew", "tabherenew.mp4" },
        { ".hidden", "hidden.mp4" },
        { "...", "Record 0042.mp4" },
        { "", "Record 0042.mp4" },
        { "  spaced  ", "spaced.mp4" },
        { "bad \xff\xfe utf8", "bad \xef\xbf\xbd\xef\xbf\xbd utf8.mp4" },
        { longName, std::string(196, 'a') + ".mp4" },
        // 196 bytes of room: 65 whole characters (195 bytes), never half of one.
        { longVietnamese, longVietnamese.substr(0, 195) + ".mp4" },
    };
    for (const auto& c : cases) {
        auto name = GalleryFileName(c.stem, ".mp4", "Record 0042");
        EXPECT_EQ(name, c.expected) << "stem: " << c.stem;
        // The limit counts bytes and includes the extension: the longest plain name reaches 196 +
        // 4 = 200, the three-byte one 195 + 4 = 199.
        EXPECT_LE(name.size(), 200u);
    }
}

struct GalleryFixture : ::testing::Test {
    test::TempDir dir { "wp-gallery" };
    MainThreadDispatcher dispatcher;
    EventLog events;
    Knobs knobs;
    fs::path source;

    void SetUp() override
    {
        source = dir.path / "recording_2026_12_24_10_00_00_000.mp4";
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before a test copies them.
        std::ofstream(source) << "video bytes";
    }

    GallerySaveResult Save(FolderGallery& gallery, const std::string& name)
    {
        std::optional<GallerySaveResult> result;
        gallery.SaveVideo(source, "ZuZivuDevezu", name, [&](const GallerySaveResult& r) { result = r; });
        // The callback arrives through the dispatcher, so without draining here the result would
        // stay empty.
        EXPECT_TRUE(wp::test::DrainUntil(dispatcher, [&] { return result.has_value(); }));
        // With no answer the caller gets an error value and the test goes on to fail normally,
        // instead of reading an empty optional.
        return result.value_or(GallerySaveResult(Unexpected("no answer")));
    }

    static std::string Contents(const fs::path& p)
    {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(GalleryFixture, CopiesIntoTheAlbumWithoutEverReplacingAFile)
{
    FolderGallery gallery(dir.path / "gallery", dispatcher, events, &knobs);
    const fs::path album = dir.path / "gallery" / "ZuZivuDevezu";
    auto first = Save(gallery, "My clip.mp4");
    // The same name again must give a new file; the number goes before the extension, "My clip
    // (1).mp4".
    auto second = Save(gallery, "My clip.mp4");
    auto escaping = Save(gallery, "../x.mp4");
    auto nested = Save(gallery, "a/b.mp4");
    ASSERT_TRUE(first && second && escaping && nested);
    EXPECT_EQ(*first, album / "My clip.mp4");
    EXPECT_EQ(*second, album / "My clip (1).mp4");
    EXPECT_EQ(*escaping, album / "x.mp4");
    EXPECT_EQ(*nested, album / "ab.mp4");
    EXPECT_EQ(Contents(*second), "video bytes");
    // Nothing left beside the copies (no temporary files), nothing outside the album.
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(album))
        names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order. Sorting by bytes puts "My clip (1).mp4" first,
    // because a space comes before a dot, and capitals before small letters.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "My clip (1).mp4", "My clip.mp4", "ab.mp4", "x.mp4" }));
    EXPECT_FALSE(fs::exists(dir.path / "gallery" / "x.mp4"));

    auto saved = events.OfKind("gallery");
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[1]["album"], "ZuZivuDevezu");
    EXPECT_EQ(saved[1]["file"], "My clip (1).mp4");
    EXPECT_EQ(saved[1]["ok"], true);
    EXPECT_EQ(dispatcher.PendingWork(), 0);
}

TEST_F(GalleryFixture, FailuresAreReportedAndLeaveNothingBehind)
{
    FolderGallery gallery(dir.path / "gallery", dispatcher, events, &knobs);
    // The forced error happens while the source still exists, so it is told apart from the real
    // failure below.
    knobs.Set("gallery.result", "error");
    auto refused = Save(gallery, "Refused.mp4");
    EXPECT_FALSE(refused);
    EXPECT_FALSE(fs::exists(dir.path / "gallery" / "ZuZivuDevezu" / "Refused.mp4"));

    knobs.Set("gallery.result", "ok");
    // With the knob back at "ok", the missing source is the cause of the second failure.
    fs::remove(source);
    auto missing = Save(gallery, "Missing.mp4");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("cannot open"), std::string::npos);

    auto events_ = events.OfKind("gallery");
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[0]["ok"], false);
    EXPECT_EQ(events_[0]["file"], "Refused.mp4");
    EXPECT_EQ(events_[1]["ok"], false);
}

TEST(UserVideosFolderTest, IsAnAbsoluteFolderNeverTheHomeItself)
{
    fs::path videos = FolderGallery::UserVideosFolder();
    EXPECT_TRUE(videos.is_absolute());
    // HOME may be unset, and building a path from a null pointer is undefined, hence the guard.
    if (const char* home = std::getenv("HOME")) {
        EXPECT_NE(videos, fs::path(home));
    }
}

} // namespace
