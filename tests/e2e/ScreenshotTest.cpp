#include "tests/support/AppProcess.h"
#include "tests/support/TempDir.h"

#include <SDL_image.h>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>

using wp::test::AppProcess;
namespace fs = std::filesystem;

namespace {

using Picture = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

Picture Load(const fs::path& file)
{
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded)
        return { nullptr, SDL_FreeSurface };
    Picture rgba { SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface };
    SDL_FreeSurface(loaded);
    return rgba;
}

int Channel(const SDL_Surface& s, int x, int y, int c)
{
    return static_cast<const uint8_t*>(s.pixels)[y * s.pitch + x * 4 + c];
}

// Mean difference per colour channel (0-255) between the small picture and the large one seen
// through `at`, which maps a small pixel to the 2x2 block of large pixels it stands for.
template <typename F>
double MeanDifference(const SDL_Surface& small, const SDL_Surface& large, F at)
{
    double sum = 0;
    for (int y = 0; y < small.h; ++y)
        for (int x = 0; x < small.w; ++x) {
            auto [lx, ly] = at(x, y);
            for (int c = 0; c < 3; ++c) {
                double block = (Channel(large, lx, ly, c) + Channel(large, lx + 1, ly, c) + Channel(large, lx, ly + 1, c)
                                   + Channel(large, lx + 1, ly + 1, c))
                    / 4.0;
                sum += std::fabs(Channel(small, x, y, c) - block);
            }
        }
    return sum / (small.w * small.h * 3.0);
}

// The same moment of the same run (fixed seed and clock), photographed at a window size.
fs::path ShotAt(const std::vector<std::string>& size, const fs::path& dir, const std::string& name)
{
    std::vector<std::string> args { "--seed", "7", "--now", "2026-03-01T10:00:00", "--set", "LoadingDuration=1" };
    args.insert(args.end(), size.begin(), size.end());
    AppProcess app(args);
    app.Advance(3); // the intro over the home screen: pictures, text and a button
    const fs::path file = dir / name;
    auto reply = app.Send({ { "cmd", "screenshot" }, { "file", file.string() } });
    EXPECT_EQ(reply["ok"], true) << reply.dump();
    EXPECT_EQ(app.Quit(), 0);
    return file;
}

} // namespace

// --size sets the window of the SDL build and the screenshots of the headless one alike: the
// reference canvas is scaled into it, as the window shows it.
TEST(Screenshot, HeadlessPicturesHaveTheGivenSizeWithTheCanvasScaledIntoIt)
{
    wp::test::TempDir dir("wp-shots");
    Picture large = Load(ShotAt({}, dir.path, "default.png"));
    Picture small = Load(ShotAt({ "--size", "540x960" }, dir.path, "small.png"));
    ASSERT_TRUE(large && small) << IMG_GetError();
    EXPECT_EQ(large->w, 1080) << "without --size: the reference canvas's own size";
    EXPECT_EQ(large->h, 1920);
    ASSERT_EQ(small->w, 540);
    ASSERT_EQ(small->h, 960);

    // Each small pixel shows the 2x2 block of the large picture at twice its place; only the
    // edges of glyphs and curves differ. A picture that were cut instead of scaled (the large
    // one's top-left quarter) differs far more.
    double scaled = MeanDifference(*small, *large, [](int x, int y) { return std::pair { 2 * x, 2 * y }; });
    double cut = MeanDifference(*small, *large, [](int x, int y) { return std::pair { std::min(x, 1078), std::min(y, 1918) }; });
    EXPECT_LT(scaled, 8) << "the canvas drawn at half size";
    EXPECT_GT(cut, 3 * scaled) << "the comparison tells scaled from cut";
}

TEST(Screenshot, ABadSizeIsRefusedBeforeAnythingStarts)
{
    for (const char* size : { "540", "x960", "10x10", "540x99999", "wide" }) {
        std::string cmd = AppProcess::Binary().string() + " --headless --size '" + size + "' </dev/null >/dev/null 2>&1";
        int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << size;
    }
}
