/*
 * Draws into an SDL-backed renderer and checks the result through what comes back out: pixels,
 * saved PNG files, log lines, texture handles and cached text images. The fixture gives every test
 * a fresh 64 x 48 renderer and an empty temporary folder. A drawing test clears the target with
 * BeginFrame, copies or fills through the raw SDL renderer, then reads the target back. Text tests
 * go through the renderer's TextCache, where EndFrame is the step that lets unused entries age.
 * Expected text sizes are mostly given as ranges or compared with each other, since exact widths
 * depend on the fonts.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Log.h"

#include <SDL_image.h>
#include <filesystem>
#include <gtest/gtest.h>

using namespace wp;
namespace fs = std::filesystem;

namespace {

// Owns the folder and the renderer pointed at it; both are rebuilt for each test, so no picture,
// texture or cached text carries over.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time apart. Tests within one
        // process get the same path, which is why it is emptied before use.
        dir = fs::temp_directory_path() / fmt::format("wp_renderer_{}_{}", ::getpid(), ::testing::UnitTest::GetInstance()->random_seed());
        // A run that was killed never reached TearDown, and process ids come round again, so
        // leftovers may exist. Removing a path that does not exist is not an error.
        fs::remove_all(dir);
        fs::create_directories(dir / "pictures" / "icons");
        renderer = Renderer::ForSurface(64, 48);
        // A fatal failure here skips the test body, but TearDown still runs, so it has to cope
        // with a null renderer.
        ASSERT_TRUE(renderer);
        renderer->SetPictureFolder(dir / "pictures");
        // Tests look for messages through Log::Contains and Log::Since, which work with console
        // output off.
        Log::SetConsoleEnabled(false);
    }
    void TearDown() override
    {
        renderer.reset();
        fs::remove_all(dir);
    }

    // A w x h picture of one colour, written as PNG (or JPEG).
    void WritePicture(const fs::path& file, int w, int h, SDL_Color c, bool jpeg = false)
    {
        // RGBA32 means the bytes R, G, B, A in memory order on any machine, the same order the
        // pixel checks use.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        // Both savers return 0 on success. The ASSERT leaves only this helper, so after a failed
        // write the calling test is marked failed but carries on. JPEG is lossy even at quality
        // 95, so tests using it compare sizes, not colours.
        ASSERT_EQ(jpeg ? IMG_SaveJPG(s, file.c_str(), 95) : IMG_SavePNG(s, file.c_str()), 0);
        SDL_FreeSurface(s);
    }

    // Reads back the whole current target for one pixel, so the answer follows whatever was drawn
    // last. The coordinates must lie inside the target.
    std::array<int, 4> PixelAt(int x, int y)
    {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->ReadPixels(px, w, h));
        // Rows are packed without padding, four bytes a pixel. On the 64-wide surface, (32, 24)
        // gives (24 * 64 + 32) * 4 = 6272.
        size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return { px[i], px[i + 1], px[i + 2], px[i + 3] };
    }

    fs::path dir;
    std::unique_ptr<Renderer> renderer;
};

} // namespace

TEST_F(RendererTest, PicturesLoadByNameWithOrWithoutExtension)
{
    WritePicture(dir / "pictures" / "call.png", 30, 20, { 255, 0, 0, 255 });
    WritePicture(dir / "pictures" / "icons" / "photo.jpg", 8, 12, { 0, 0, 255, 255 }, true);
    struct Case {
        std::string name;
        Vec2 size;
    };
    // The last name has a subfolder and leaves out .jpg, so the lookup has to try more than one
    // extension.
    for (const Case& c : { Case { "call", { 30, 20 } }, Case { "call.png", { 30, 20 } }, Case { "icons/photo", { 8, 12 } } }) {
        auto size = renderer->PictureSize(c.name);
        ASSERT_TRUE(size) << c.name;
        EXPECT_EQ(*size, c.size) << c.name;
    }
    EXPECT_EQ(renderer->Picture("call"), renderer->Picture("call")) << "loaded once, then cached";
}

TEST_F(RendererTest, PictureNamesCannotLeaveThePictureFolder)
{
    // The file really exists, so an invalid handle below cannot be put down to a missing picture.
    WritePicture(dir / "secret.png", 4, 4, { 1, 2, 3, 255 });
    // The log is shared by the whole process; noting the position first keeps earlier messages out
    // of the check.
    int64_t since = Log::Next();
    // Three ways out: a direct step up, a step down and then up twice with the extension left off,
    // and an absolute path. Joining paths is no barrier to the last, as fs::path's / operator
    // drops the left side when the right one is absolute.
    for (const std::string& name : std::vector<std::string> { "../secret.png", "icons/../../secret", (dir / "secret.png").string() })
        EXPECT_FALSE(renderer->Picture(name).Valid()) << name;
    EXPECT_TRUE(Log::Contains("Picture name refused: ../secret.png", since));
    // An absolute file is reachable only through the explicit call.
    EXPECT_TRUE(renderer->PictureFile(dir / "secret.png").Valid());
}

TEST_F(RendererTest, MissingPictureIsReportedOnce)
{
    int64_t since = Log::Next();
    EXPECT_FALSE(renderer->Picture("nothing_here").Valid());
    EXPECT_FALSE(renderer->Picture("nothing_here").Valid());
    // Asking for the size takes part in the same bookkeeping: three failed lookups by two routes
    // must give one message.
    EXPECT_FALSE(renderer->PictureSize("nothing_here"));
    int reports = 0;
    for (const auto& line : Log::Since(since))
        reports += line.text == "Picture not found: nothing_here";
    EXPECT_EQ(reports, 1);
}

TEST_F(RendererTest, StreamingTextureShowsTheLatestPixels)
{
    TextureHandle t = renderer->CreateStreamingTexture(2, 2);
    ASSERT_TRUE(t.Valid());
    // Fills a whole 2 x 2 frame with one opaque colour, uploads it with a pitch of 2 * 4 = 8
    // bytes, and draws it.
    auto drawFrame = [&](uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> frame(2 * 2 * 4);
        for (size_t i = 0; i < 4; ++i) {
            frame[i * 4] = r;
            frame[i * 4 + 1] = g;
            frame[i * 4 + 2] = b;
            frame[i * 4 + 3] = 255;
        }
        ASSERT_TRUE(renderer->UpdateTexture(t, frame.data(), 8));
        renderer->BeginFrame({ 0, 0, 0, 1 });
        // Null rectangles stretch the whole texture over the whole target, so the pixel at the
        // centre shows the uploaded colour.
        SDL_RenderCopy(renderer->Sdl(), renderer->Texture(t), nullptr, nullptr);
    };
    drawFrame(10, 200, 30);
    EXPECT_EQ(PixelAt(32, 24), (std::array<int, 4> { 10, 200, 30, 255 }));
    // The same handle is updated again; the second colour differs in every channel, so a stale
    // frame would show.
    drawFrame(250, 0, 5);
    EXPECT_EQ(PixelAt(32, 24), (std::array<int, 4> { 250, 0, 5, 255 }));

    TextureHandle yuv = renderer->CreateStreamingTexture(4, 4, StreamingFormat::Yuv420);
    ASSERT_TRUE(yuv.Valid());
    // In 4:2:0 each chroma plane has half the width and height: 16 luma bytes, but 2 x 2 = 4 each
    // for U and V, hence the pitches 4, 2 and 2. Chroma of 128 is neutral.
    std::vector<uint8_t> y(16, 235), u(4, 128), v(4, 128);
    EXPECT_TRUE(renderer->UpdateYuvTexture(yuv, y.data(), 4, u.data(), 2, v.data(), 2));
    EXPECT_FALSE(renderer->UpdateTexture(yuv, y.data(), 4)) << "wrong update for the format";
    renderer->BeginFrame({ 0, 0, 0, 1 });
    SDL_RenderCopy(renderer->Sdl(), renderer->Texture(yuv), nullptr, nullptr);
    // Luma 235 is white in video range and must be expanded to nearly 255. Passed through
    // unexpanded it would stay at 235 and fail this bound.
    EXPECT_GT(PixelAt(10, 10)[0], 240) << "video white";
}

TEST_F(RendererTest, DestroyedTextureHandleFindsNothingEvenWhenItsSlotIsReused)
{
    TextureHandle first = renderer->CreateStreamingTexture(4, 4);
    renderer->DestroyTexture(first);
    TextureHandle second = renderer->CreateStreamingTexture(8, 8);
    // With equal indices, the index alone cannot tell the two handles apart; the checks below show
    // that the old one is still recognised as stale.
    EXPECT_EQ(first.index, second.index) << "slot reused";
    EXPECT_EQ(renderer->Texture(first), nullptr);
    // 64 bytes with a pitch of 16 is exactly a 4 x 4 frame, so the data suits the first texture
    // and only the dead handle can cause the refusal.
    EXPECT_FALSE(renderer->UpdateTexture(first, std::vector<uint8_t>(64).data(), 16));
    EXPECT_EQ(renderer->TextureSize(second), (Vec2 { 8, 8 }));
    renderer->DestroyTexture(first); // a stale destroy leaves the new texture alone
    EXPECT_NE(renderer->Texture(second), nullptr);
}

TEST_F(RendererTest, TextIsRenderedOnceAndReusedAcrossFrames)
{
    TextCache& text = renderer->Text();
    TextRequest request { "Xin chào, Việt Nam! Đặng Thị Hồng", 24 };
    // The image belongs to the cache. The test compares addresses, since getting the same pointer
    // back shows that the entry was reused.
    const TextImage* image = text.Get(request);
    ASSERT_NE(image, nullptr);
    EXPECT_GT(image->width, 100);
    EXPECT_GT(image->height, 15);
    EXPECT_EQ(image->lines, 1);
    // Taken after the first Get, so that the one expected render is not counted.
    int64_t renders = text.RenderCount();
    for (int frame = 0; frame < 200; ++frame) {
        ASSERT_EQ(text.Get(request), image);
        renderer->EndFrame();
    }
    EXPECT_EQ(text.RenderCount(), renders) << "steady frames render no glyphs";

    TextRequest bold = request;
    // Only the weight changes, so a separate image proves that weight is part of what identifies a
    // cached text.
    bold.weight = TextWeight::Bold;
    const TextImage* boldImage = text.Get(bold);
    ASSERT_NE(boldImage, nullptr);
    EXPECT_NE(boldImage, image);
    EXPECT_GT(boldImage->width, image->width);
    EXPECT_EQ(text.Get({ "", 24 }), nullptr);
}

TEST_F(RendererTest, VietnameseGlyphsAreDrawnNotReplaced)
{
    // The same letters with and without their marks differ in ink: a font without the
    // precomposed forms would draw the same box for each.
    auto ink = [&](std::string_view s) {
        const TextImage* image = renderer->Text().Get({ s, 40 });
        EXPECT_NE(image, nullptr) << s;
        renderer->BeginFrame({ 0, 0, 0, 1 });
        SDL_Rect dst { 0, 0, image->width, image->height };
        SDL_RenderCopy(renderer->Sdl(), image->texture, nullptr, &dst);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        renderer->ReadPixels(px, w, h);
        long sum = 0;
        for (size_t i = 0; i < px.size(); i += 4)
            sum += px[i];
        return sum;
    };
    // The default 64 x 48 surface is small for text of size 40 with marks above and below; clipped
    // marks would distort the sums.
    ASSERT_TRUE(renderer->ResizeSurface(400, 80));
    long plain = ink("ae");
    long marked = ink("ặế");
    EXPECT_GT(plain, 0);
    EXPECT_GT(marked, plain) << "the marks add ink";
    EXPECT_NE(ink("ặ"), ink("ế"));
}

TEST_F(RendererTest, EmojiDrawInColourAsOneGlyphEach)
{
    // Drawn in red ink on black: a colour emoji font is the only source of green or blue, and a
    // missing glyph (an empty box) or a black-and-white one has none.
    ASSERT_TRUE(renderer->ResizeSurface(200, 80));
    // Counts pixels where green or blue exceeds 60. It uses EXPECT and an explicit return because
    // ASSERT cannot be used in a function that returns a value.
    auto coloured = [&](std::string_view s) {
        TextRequest red { s, 48 };
        red.color = { 255, 0, 0, 255 };
        const TextImage* image = renderer->Text().Get(red);
        EXPECT_NE(image, nullptr) << s;
        if (!image)
            return 0;
        renderer->BeginFrame({ 0, 0, 0, 1 });
        SDL_Rect dst { 0, 0, image->width, image->height };
        SDL_RenderCopy(renderer->Sdl(), image->texture, nullptr, &dst);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        renderer->ReadPixels(px, w, h);
        int count = 0;
        for (size_t i = 0; i < px.size(); i += 4)
            count += px[i + 1] > 60 || px[i + 2] > 60;
        return count;
    };
    auto width = [&](std::string_view s) { return renderer->Text().Measure({ s, 48 }).x; };
    // The set covers single code points, a hand followed by a skin-tone modifier, and three people
    // linked by zero-width joiners.
    for (std::string_view emoji : { "🎉", "👍🏽", "🐟", "👨‍👩‍👧" })
        EXPECT_GT(coloured(emoji), 300) << emoji;
    // The counter-check: ordinary letters in red must count nothing, otherwise the counts above
    // would not prove colour glyphs.
    EXPECT_EQ(coloured("plain letters"), 0);
    // A skin tone and a family are one picture, not a hand and a swatch or three people.
    EXPECT_LT(width("👍🏽"), width("👍") * 1.3f);
    EXPECT_LT(width("👨‍👩‍👧"), width("🐟") * 1.3f);
    Vec2 mixed = renderer->Text().Measure({ "Yay 🎉 fish 🐟", 24 });
    const TextImage* drawn = renderer->Text().Get({ "Yay 🎉 fish 🐟", 24 });
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(mixed.y, static_cast<float>(drawn->height)) << "measure and drawing agree with emoji in the line";
}

TEST_F(RendererTest, LinesBreakWhereUnicodeAllows)
{
    TextCache& text = renderer->Text();
    // Returns the broken lines as strings, so break positions can be checked without looking at
    // pixels.
    auto lines = [&](std::string_view s, int wrapWidth) {
        TextRequest r { s, 24 };
        r.wrapWidth = wrapWidth;
        return text.Lines(r);
    };
    auto startsWithMark = [](const std::string& line) {
        // U+0300..U+036F, combining diacritical marks, are CC 80..CD AF in UTF-8.
        auto b0 = static_cast<unsigned char>(line[0]), b1 = static_cast<unsigned char>(line.size() > 1 ? line[1] : 0);
        return (b0 == 0xCC && b1 >= 0x80) || (b0 == 0xCD && b1 <= 0xAF);
    };
    {
        // Decomposed Vietnamese: a letter and its two marks stay together.
        std::string word;
        for (int i = 0; i < 12; ++i)
            word += "a\u0323\u0302";
        auto set = lines(word, 60);
        // Without enough lines there would be no breaks to judge, and the loop below would prove
        // nothing.
        ASSERT_GE(set.size(), 3u);
        for (const auto& line : set)
            EXPECT_FALSE(startsWithMark(line)) << line;
    }
    {
        std::string families;
        for (int i = 0; i < 8; ++i)
            families += "👨‍👩‍👧";
        auto set = lines(families, 130);
        ASSERT_GE(set.size(), 2u);
        for (const auto& line : set) {
            // rfind with position 0 looks only at the start, so it acts as a prefix test.
            EXPECT_EQ(line.rfind("👨", 0), 0u) << "a family is never split: " << line;
            // One family is three 4-byte people and two 3-byte joiners, 18 bytes. A line of two
            // families has 36; one cut after the first joiner would leave 7.
            EXPECT_EQ(line.size() % std::string_view("👨‍👩‍👧").size(), 0u) << line;
        }
    }
    {
        // A long compound breaks after its hyphens before it is cut inside a part.
        auto set = lines("twenty-seven-thousand-nine-hundred", 150);
        ASSERT_GE(set.size(), 2u);
        // The last line is left out because it ends with the end of the word, not with a hyphen.
        for (size_t i = 0; i + 1 < set.size(); ++i)
            EXPECT_EQ(set[i].back(), '-') << set[i];
    }
    {
        std::string joined;
        // The space at a break belongs to neither line, so putting one back between lines must
        // restore the sentence exactly.
        for (const auto& line : lines("one two three four five six seven eight", 120))
            joined += (joined.empty() ? "" : " ") + line;
        EXPECT_EQ(joined, "one two three four five six seven eight") << "breaks at spaces lose no word";
    }
}

TEST_F(RendererTest, TextCutShortEndsWithAnEllipsis)
{
    TextCache& text = renderer->Text();
    const std::string sentence = "one two three four five six seven eight nine ten eleven twelve";
    Vec2 line = text.Measure({ sentence, 20 });
    TextRequest cut { sentence, 20 };
    cut.wrapWidth = 120;
    // Room for two lines but not three: at a line height of 24, for example, the limit is 52,
    // while two lines take 48 and three take 72.
    cut.maxHeight = static_cast<int>(line.y * 2.2f);
    auto shown = text.Lines(cut);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].ends_with("…")) << shown[1];
    const TextImage* image = text.Get(cut);
    ASSERT_NE(image, nullptr);
    // The ellipsis has to fit inside the wrap width too, so words may have to give way to it.
    EXPECT_LE(image->width, 120);

    TextRequest whole = cut;
    // A maxHeight of 0 means no limit.
    whole.maxHeight = 0;
    for (const auto& l : text.Lines(whole))
        EXPECT_FALSE(l.ends_with("…")) << "nothing left out, no ellipsis: " << l;

    // Paragraphs left out: the last one shown says so even though it fits.
    TextRequest paragraphs { "first\nsecond\nthird", 20 };
    paragraphs.maxHeight = static_cast<int>(line.y * 2.2f);
    EXPECT_EQ(text.Lines(paragraphs), (std::vector<std::string> { "first", "second…" }));

    // Bytes that are not UTF-8 (a damaged file, a peer's message) still draw the rest.
    EXPECT_NE(text.Get({ "ok \xff\xfe ok", 20 }), nullptr);
}

TEST_F(RendererTest, TextLayoutWrapsAlignsSpacesAndTruncates)
{
    TextCache& text = renderer->Text();
    const std::string sentence = "one two three four five six seven eight nine ten";
    Vec2 line = text.Measure({ sentence, 20 });
    Vec2 oneWord = text.Measure({ "one", 20 });

    struct Case {
        const char* what;
        TextRequest request;
        // Inclusive bounds. A range is used where the number of lines depends on glyph widths, and
        // equal values where the text or the height fixes it.
        int minLines, maxLines;
    };
    TextRequest wrapped { sentence, 20 };
    wrapped.wrapWidth = 120;
    TextRequest spaced = wrapped;
    spaced.lineSpacing = 2;
    TextRequest truncated = wrapped;
    truncated.maxHeight = static_cast<int>(line.y * 2.2f);
    TextRequest tiny = wrapped;
    tiny.maxHeight = 3;
    TextRequest longWord { "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz", 20 };
    longWord.wrapWidth = 100;
    TextRequest breaks { "first\nsecond\n\nfourth", 20 };
    const Case cases[] = {
        { "wrapped", wrapped, 3, 8 },
        { "truncated to what fits", truncated, 2, 2 },
        { "the first line stays in a rectangle too small for it", tiny, 1, 1 },
        { "a word longer than the line is broken", longWord, 3, 8 },
        { "explicit breaks, empty line kept", breaks, 4, 4 },
    };
    for (const Case& c : cases) {
        const TextImage* image = text.Get(c.request);
        ASSERT_NE(image, nullptr) << c.what;
        EXPECT_GE(image->lines, c.minLines) << c.what;
        EXPECT_LE(image->lines, c.maxLines) << c.what;
        // The case with explicit breaks sets no wrap width, so it has no width to be held to.
        if (c.request.wrapWidth > 0) {
            EXPECT_LE(image->width, c.request.wrapWidth) << c.what;
        }
        Vec2 measured = text.Measure(c.request);
        EXPECT_EQ(measured.y, static_cast<float>(image->height)) << c.what << ": measure and drawing agree";
    }
    const TextImage* plainWrap = text.Get(wrapped);
    const TextImage* spacedWrap = text.Get(spaced);
    ASSERT_TRUE(plainWrap && spacedWrap);
    // Spacing must not change where lines break; the height comparison below also relies on equal
    // line counts.
    EXPECT_EQ(plainWrap->lines, spacedWrap->lines);
    // Doubled spacing should add about one line height per gap, and three quarters of that is
    // demanded to allow for rounding and font metrics. With 4 lines of height 24, that is more
    // than 3 * 24 * 3 / 4 = 54 extra pixels.
    EXPECT_GT(spacedWrap->height, plainWrap->height + (plainWrap->lines - 1) * static_cast<int>(line.y) * 3 / 4);
    EXPECT_LT(oneWord.x, line.x);
}

TEST_F(RendererTest, BestFitShrinksTextUntilItFits)
{
    TextRequest r { "A title that is far too long for its box", 60 };
    // The width to fit is separate from wrapWidth: the text shrinks from 60, but not below the
    // minimum size, instead of breaking into lines.
    r.fitWidth = 300;
    r.bestFitMinSize = 10;
    const TextImage* fitted = renderer->Text().Get(r);
    ASSERT_NE(fitted, nullptr);
    EXPECT_LT(fitted->pixelSize, 60);
    EXPECT_LE(fitted->width, 300);
    // One size up would not have fitted: the largest fitting size is chosen.
    Vec2 larger = renderer->Text().Measure({ r.text, fitted->pixelSize + 1 });
    EXPECT_GT(larger.x, 300);

    TextRequest roomy = r;
    roomy.fitWidth = 5000;
    EXPECT_EQ(renderer->Text().Get(roomy)->pixelSize, 60) << "text that fits keeps its size";
}

TEST_F(RendererTest, UnusedTextIsDroppedAfterAWhile)
{
    TextCache& text = renderer->Text();
    text.Get({ "old", 20 });
    // "old" is requested once and "kept" in every frame, so only the first goes unused; 400 frames
    // must be enough for it to be dropped.
    for (int frame = 0; frame < 400; ++frame) {
        text.Get({ "kept", 20 });
        renderer->EndFrame();
    }
    EXPECT_EQ(text.Size(), 1u);
}

TEST_F(RendererTest, SavedPngHoldsWhatWasDrawn)
{
    // Blue behind a yellow square: swapping red and blue on the way to the file would turn yellow
    // into cyan and fail the check.
    renderer->BeginFrame({ 0, 0, 1, 1 });
    SDL_SetRenderDrawColor(renderer->Sdl(), 255, 255, 0, 255);
    SDL_Rect r { 0, 0, 10, 10 };
    SDL_RenderFillRect(renderer->Sdl(), &r);
    fs::path file = dir / "shot.png";
    // SavePng returns an empty string on success and an error text otherwise.
    EXPECT_EQ(renderer->SavePng(file), "");
    SDL_Surface* loaded = IMG_Load(file.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->w, 64);
    EXPECT_EQ(loaded->h, 48);
    // The loader chooses its own pixel layout, so the picture is converted before bytes are read
    // by position.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    auto* px = static_cast<uint8_t*>(rgba->pixels);
    EXPECT_EQ((std::array<int, 3> { px[0], px[1], px[2] }), (std::array<int, 3> { 255, 255, 0 }));
    // Pixel (60, 40), well outside the square. Rows are stepped by pitch, since a surface may pad
    // them beyond width * 4.
    uint8_t* far = px + 40 * rgba->pitch + 60 * 4;
    EXPECT_EQ((std::array<int, 3> { far[0], far[1], far[2] }), (std::array<int, 3> { 0, 0, 255 }));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    // The parent folders do not exist, and SavePng must report that instead of creating them.
    EXPECT_NE(renderer->SavePng(dir / "no" / "such" / "folder.png"), "");
}

TEST_F(RendererTest, SavedPngTallerThanOneStripKeepsEveryRowInPlace)
{
    // The screen is encoded a strip of rows at a time: a row on each side of a strip's edge and the
    // last row must come out where they were drawn.
    ASSERT_TRUE(renderer->ResizeSurface(30, 203));
    renderer->BeginFrame({ 0, 0, 0, 1 });
    // Each line's red value is its own row number, so a misplaced row shows where it came from.
    // All of them fit in a byte.
    for (auto [row, red] : { std::pair { 63, 63 }, std::pair { 64, 64 }, std::pair { 128, 128 }, std::pair { 202, 202 } }) {
        SDL_SetRenderDrawColor(renderer->Sdl(), static_cast<Uint8>(red), 255, 0, 255);
        SDL_RenderDrawLine(renderer->Sdl(), 0, row, 29, row);
    }
    fs::path file = dir / "tall.png";
    ASSERT_EQ(renderer->SavePng(file), "");
    SDL_Surface* loaded = IMG_Load(file.c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_EQ(rgba->h, 203);
    // The unmarked neighbours must stay black, which catches a row that was repeated or shifted by
    // one.
    for (int row : { 62, 63, 64, 65, 127, 128, 201, 202 }) {
        const uint8_t* px = static_cast<uint8_t*>(rgba->pixels) + row * rgba->pitch + 15 * 4;
        const bool marked = row == 63 || row == 64 || row == 128 || row == 202;
        EXPECT_EQ((std::array<int, 2> { px[0], px[1] }), (marked ? std::array<int, 2> { row, 255 } : std::array<int, 2> { 0, 0 }))
            << "row " << row;
    }
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
}

TEST_F(RendererTest, OffscreenTargetHasItsOwnSize)
{
    renderer->BeginFrame({ 1, 0, 0, 1 });
    ASSERT_TRUE(renderer->BeginOffscreen(20, 30));
    EXPECT_EQ(renderer->OutputWidth(), 20);
    // BeginFrame clears the current target, here the offscreen one. Green against the main
    // target's red shows which of the two was read.
    renderer->BeginFrame({ 0, 1, 0, 1 });
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->ReadPixels(px, w, h));
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 30);
    EXPECT_EQ(px[1], 255);
    renderer->EndOffscreen();
    EXPECT_EQ(renderer->OutputWidth(), 64);
    // The main target was cleared to red before the switch; had the green clear reached it, red
    // would be 0 here.
    EXPECT_EQ(PixelAt(5, 5)[0], 255) << "the main target kept its picture";
}
