/*
 * Draws small UI and 3D scenes through a headless host, saves the screen as a PNG and checks the
 * pixels that come back, along with counters for text renders, covered items, triangles and layout
 * passes. The fixture writes two pictures to a temporary folder, makes it the content path and
 * opens a 540x960 output, so one unit of the 1080x1920 canvas is half a pixel. A test builds
 * objects under a canvas, then TakeShot steps the runtime one frame, saves the screen and returns
 * a Shot to sample. A change therefore shows from the next step or shot on, and the cache,
 * covering and layout tests depend on that order.
 */
#include "engine/render/UiRenderer.h"

#include "engine/backends/headless/HeadlessHost.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera3D.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/GlWorldRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/PixelTexture.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <SDL_image.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using namespace wp;
namespace fs = std::filesystem;

namespace {

struct Rgb {
    int r, g, b;
    // Compares the three channels exactly; ExpectColor is the variant with a tolerance.
    bool operator==(const Rgb&) const = default;
};

// Lets gtest print a colour as numbers when an EXPECT_EQ on Rgb fails, and lets ExpectColor stream
// the colour it got.
std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A screenshot read back from its PNG, sampled in canvas units.
class Shot {
public:
    // On a failed load _surface stays null, so Ok() has to hold before a size or a pixel is read.
    // Converting to RGBA32 fixes the byte order at R, G, B, A, which AtPixel relies on, whatever
    // format the PNG was loaded in.
    explicit Shot(const fs::path& file)
    {
        SDL_Surface* loaded = IMG_Load(file.c_str());
        if (!loaded)
            return;
        _surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
    }
    ~Shot()
    {
        if (_surface)
            SDL_FreeSurface(_surface);
    }
    bool Ok() const { return _surface != nullptr; }
    int Width() const { return _surface->w; }
    int Height() const { return _surface->h; }
    // Assumes the 1080-unit canvas fills the picture's width: in a 540-pixel shot s is 0.5, so
    // (300, 100) reads pixel (150, 50). Where the canvas sits between side bars this does not
    // hold, and AtPixel has to be used instead.
    Rgb AtCanvas(float x, float y) const
    {
        float s = static_cast<float>(_surface->w) / 1080.f;
        return AtPixel(static_cast<int>(x * s), static_cast<int>(y * s));
    }
    // Rows lie pitch bytes apart, which may be more than four times the width. Alpha is dropped,
    // and the coordinates must lie inside the picture.
    Rgb AtPixel(int x, int y) const
    {
        auto* p = static_cast<const uint8_t*>(_surface->pixels) + y * _surface->pitch + x * 4;
        return { p[0], p[1], p[2] };
    }
    // Pixels in a canvas rectangle brighter than `threshold` in any channel.
    int BrightIn(Rect r, int threshold = 128) const
    {
        // The rectangle's far edges are exclusive after scaling: { 300, 1700, 480, 200 } in a
        // 540-pixel shot covers columns 150 to 389 and rows 850 to 949.
        float s = static_cast<float>(_surface->w) / 1080.f;
        int n = 0;
        for (int y = static_cast<int>(r.y * s); y < static_cast<int>((r.y + r.h) * s); ++y)
            for (int x = static_cast<int>(r.x * s); x < static_cast<int>((r.x + r.w) * s); ++x) {
                Rgb c = AtPixel(x, y);
                // The comparison adds 1 or 0. Taking the strongest channel makes pure red or blue
                // count as bright as white does.
                n += std::max({ c.r, c.g, c.b }) > threshold;
            }
        return n;
    }

private:
    SDL_Surface* _surface { nullptr };
};

// Checks the channels one by one, so a failure names the channel that is off. The default
// tolerance of 3 absorbs rounding in blending; tests that sample a filtered texture pass a wider
// one.
void ExpectColor(const Shot& shot, float x, float y, Rgb expected, const char* what, int tolerance = 3)
{
    Rgb c = shot.AtCanvas(x, y);
    EXPECT_NEAR(c.r, expected.r, tolerance) << what << " at " << x << "," << y << " got " << c;
    EXPECT_NEAR(c.g, expected.g, tolerance) << what << " at " << x << "," << y << " got " << c;
    EXPECT_NEAR(c.b, expected.b, tolerance) << what << " at " << x << "," << y << " got " << c;
}

class UiRendererTest : public ::testing::Test {
protected:
    // Runs before each test, so tests share no objects, textures or counters. The pictures are on
    // disk and the content path is set before the host is built.
    void SetUp() override
    {
        Log::SetConsoleEnabled(false);
        // The process id keeps test processes running side by side out of each other's folder.
        // Tests within one process reuse the same name, which is why the folder is emptied first.
        dir = fs::temp_directory_path() / fmt::format("wp_uirender_{}_{}", ::getpid(), ::testing::UnitTest::GetInstance()->random_seed());
        fs::remove_all(dir);
        fs::create_directories(dir / "pictures");
        WritePicture("white.png", { 255, 255, 255, 255 });
        WritePicture("swatch.png", { 200, 100, 50, 255 });
        rt.GetPaths().contentPath = dir;
        host = std::make_unique<HeadlessHost>(rt, HeadlessHostOptions { 60, 540, 960 });
    }
    // The host is released while the runtime it was built on and the content folder still exist;
    // only then is the folder deleted.
    void TearDown() override
    {
        host.reset();
        fs::remove_all(dir);
    }

    // Writes a 16x16 picture of one flat colour. Being flat, it can be stretched to a box of
    // another size and the expected colour at an inner point stays the same.
    void WritePicture(const std::string& name, SDL_Color c)
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        IMG_SavePNG(s, (dir / "pictures" / name).c_str());
        SDL_FreeSurface(s);
    }

    Object* MakeCanvas(const std::string& name, CanvasRenderMode mode = CanvasRenderMode::Overlay)
    {
        Object* o = rt.CreateObject(name);
        o->AddComponent<Canvas>()->SetRenderMode(mode);
        return o;
    }

    // Element at canvas-like coordinates inside its parent: top left (x, y), size (w, h).
    Object* Place(Object* parent, const std::string& name, float x, float y, float w, float h)
    {
        Object* o = rt.CreateObject(name, parent);
        Transform& t = o->GetTransform();
        // Anchors and pivot both sit at the top left corner, and y grows upwards in anchored
        // positions, hence the minus sign: x 200, y 1400 becomes (200, -1400). Changing the pivot
        // afterwards moves the element, since the anchored position then refers to the new pivot.
        t.anchorMin = t.anchorMax = { 0, 1 };
        t.pivot = { 0, 1 };
        t.anchoredPosition = { x, -y };
        t.sizeDelta = { w, h };
        return o;
    }

    Object* Stretched(Object* parent, const std::string& name)
    {
        Object* o = rt.CreateObject(name, parent);
        // Filling the parent means that children placed inside keep canvas coordinates, so a group
        // can be put between a canvas and its boxes without shifting them.
        o->GetTransform().StretchToParent();
        return o;
    }

    // Returns the Image rather than the object so that a test can go on to set a sprite, type or
    // tint. With no sprite set, it draws as a plain rectangle of the colour.
    Image* Box(Object* parent, const std::string& name, Rect r, Color c)
    {
        auto* image = Place(parent, name, r.x, r.y, r.w, r.h)->AddComponent<Image>();
        image->SetColor(c);
        return image;
    }

    Shot TakeShot(const std::string& name = "shot.png")
    {
        // Changes made since the last shot go through one update of a sixtieth of a second before
        // the screen is saved. Calling this twice without a change in between gives two steady
        // frames, which the cache tests use.
        rt.Step(1.0 / 60);
        fs::path file = dir / name;
        // Screenshot returns an error text, and an empty one means success. A failure here does
        // not stop the test, so callers that need the picture check Ok() as well.
        EXPECT_EQ(host->Screenshot(file.string()), "");
        // Set WP_RENDER_SHOTS to a folder to look at the pictures.
        if (const char* keep = std::getenv("WP_RENDER_SHOTS")) {
            // With the error code overload a missing or read-only folder is ignored instead of
            // throwing, so keeping pictures cannot fail a test.
            std::error_code ec;
            fs::copy_file(file, fs::path(keep) / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + name),
                fs::copy_options::overwrite_existing, ec);
        }
        // The Shot is built directly in the caller's variable, so the surface has a single owner
        // that frees it.
        return Shot(file);
    }

    fs::path dir;
    Runtime rt;
    std::unique_ptr<HeadlessHost> host;
};

} // namespace

// Puts one widget of each kind in its own area of a black canvas and samples them from a single
// shot. Moving or resizing an element means moving its sample points too.
TEST_F(UiRendererTest, WidgetsDrawTheirPixels)
{
    Object* canvas = MakeCanvas("Canvas");
    Stretched(canvas, "Background")->AddComponent<Image>()->SetColor({ 0, 0, 0, 1 });

    Box(canvas, "HalfBlue", { 0, 0, 200, 200 }, { 0, 0, 1, 0.5f });
    Box(canvas, "GreenPicture", { 200, 0, 200, 200 }, { 0, 1, 0, 1 })->SetSprite("white");
    Image* tinted = Box(canvas, "TintedPicture", { 200, 200, 200, 200 }, { 1, 1, 1, 1 });
    tinted->SetSprite("swatch");
    // The tint multiplies the picture's colour: swatch red 200 times 0.5 gives 100, while green
    // 100 and blue 50 stay as they are.
    tinted->SetTint({ 0.5f, 1, 1, 1 });

    Object* outer = Stretched(canvas, "Outer");
    // Group alphas multiply down the tree: 0.5 times 0.5 leaves 0.25, so white over black comes
    // out as 255 * 0.25, about 64.
    outer->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Object* inner = Stretched(outer, "Inner");
    inner->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Box(inner, "Quarter", { 400, 0, 200, 200 }, { 1, 1, 1, 1 });

    Object* hidden = Stretched(canvas, "Hidden");
    hidden->AddComponent<CanvasGroup>()->SetAlpha(0);
    Box(hidden, "Invisible", { 600, 0, 200, 200 }, { 1, 0, 0, 1 });

    Image* half = Box(canvas, "HalfFill", { 0, 400, 400, 200 }, { 1, 1, 1, 1 });
    half->SetType(ImageType::Filled);
    half->SetFillMethod(FillMethod::Horizontal);
    half->SetFillAmount(0.5f);
    Image* radial = Box(canvas, "Radial", { 600, 400, 400, 400 }, { 1, 1, 1, 1 });
    radial->SetType(ImageType::Filled);
    radial->SetFillMethod(FillMethod::Radial360);
    // The box spans 600 to 1000 by 400 to 800, so its centre is (800, 600). A quarter turn
    // clockwise from the bottom fills the lower left, where (700, 700) is sampled; (900, 500) and
    // (900, 700) stay black.
    radial->SetFillOrigin(static_cast<int>(Origin360::Bottom));
    radial->SetFillAmount(0.25f);

    Object* mask = Place(canvas, "Mask", 0, 800, 200, 200);
    mask->AddComponent<RectMask>();
    // The box is 600 wide inside a mask of 200, so x 300 lies within the box but outside the mask
    // and must stay black.
    Box(mask, "Overflowing", { 0, 0, 600, 200 }, { 1, 1, 1, 1 });

    auto texture = std::make_shared<PixelTexture>();
    // One red texel on the left and one blue on the right. Stretched over 400 units they may blend
    // where they meet, so the samples sit at a quarter and three quarters of the width with a
    // tolerance of 40.
    const uint8_t redBlue[] = { 255, 0, 0, 255, 0, 0, 255, 255 };
    texture->SetPixels(2, 1, redBlue);
    auto* raw = Place(canvas, "Raw", 0, 1000, 400, 200)->AddComponent<RawImage>();
    raw->SetTexture(texture);
    auto* mirrored = Place(canvas, "Mirrored", 400, 1000, 400, 200)->AddComponent<RawImage>();
    mirrored->SetTexture(texture);
    // Starting at u 1 with a width of -1 reads the texture from right to left, so blue comes
    // first.
    mirrored->SetUvRect({ 1, 0, -1, 1 });

    Object* turned = Place(canvas, "Turned", 200, 1400, 200, 200);
    // Moving the pivot to the middle after Place puts the square's centre, not its corner, on
    // (200, 1400). Half the diagonal is 100 * 1.414, about 141, so y 1275, which is 125 above the
    // centre, is inside the turned square but above the unturned one.
    turned->GetTransform().pivot = { 0.5f, 0.5f };
    turned->GetTransform().localEulerAngles.z = 45;
    turned->AddComponent<Image>();

    auto* label = Place(canvas, "Label", 0, 1700, 1080, 200)->AddComponent<Text>();
    label->SetText("Wobble");
    label->SetFontSize(80);
    label->SetAlignment(TextAnchor::MiddleCenter);

    Shot shot = TakeShot();
    // The size and pixel reads below need a loaded picture, so a failed load ends the test here.
    ASSERT_TRUE(shot.Ok());
    EXPECT_EQ(shot.Width(), 540);
    EXPECT_EQ(shot.Height(), 960);

    ExpectColor(shot, 100, 100, { 0, 0, 128 }, "half-transparent blue blends with black");
    ExpectColor(shot, 300, 100, { 0, 255, 0 }, "white picture coloured green");
    ExpectColor(shot, 300, 300, { 100, 100, 50 }, "picture colour times the control tint");
    ExpectColor(shot, 500, 100, { 64, 64, 64 }, "nested group alphas multiply");
    ExpectColor(shot, 700, 100, { 0, 0, 0 }, "a transparent group draws nothing");
    ExpectColor(shot, 100, 500, { 255, 255, 255 }, "filled half");
    ExpectColor(shot, 300, 500, { 0, 0, 0 }, "unfilled half");
    ExpectColor(shot, 700, 700, { 255, 255, 255 }, "radial quarter from the bottom, clockwise: lower left");
    ExpectColor(shot, 900, 500, { 0, 0, 0 }, "radial quarter leaves the upper right");
    ExpectColor(shot, 900, 700, { 0, 0, 0 }, "and the lower right");
    ExpectColor(shot, 100, 900, { 255, 255, 255 }, "inside the mask");
    ExpectColor(shot, 300, 900, { 0, 0, 0 }, "clipped by the mask");
    ExpectColor(shot, 100, 1100, { 255, 0, 0 }, "raw image left texel", 40);
    ExpectColor(shot, 300, 1100, { 0, 0, 255 }, "raw image right texel", 40);
    ExpectColor(shot, 500, 1100, { 0, 0, 255 }, "mirrored UV rectangle", 40);
    // Centred on (200, 1400): the diamond's top corner reaches 141 up, its box's corner is empty.
    ExpectColor(shot, 200, 1400, { 255, 255, 255 }, "rotated square centre");
    ExpectColor(shot, 200, 1275, { 255, 255, 255 }, "rotated square's corner reaches above its box");
    ExpectColor(shot, 110, 1310, { 0, 0, 0 }, "the unrotated corner is empty");
    EXPECT_GT(shot.BrightIn({ 300, 1700, 480, 200 }), 200) << "text is drawn";
    EXPECT_EQ(shot.BrightIn({ 0, 1700, 250, 200 }), 0) << "centred text leaves the sides";
}

// Counts glyph renders across frames to show what makes the text cache work again: a new colour
// does, while an unchanged label or a new alpha does not.
TEST_F(UiRendererTest, SteadyFramesRenderNoNewTextAndChangedTextShows)
{
    Object* canvas = MakeCanvas("Canvas");
    auto* label = Place(canvas, "Label", 0, 0, 1080, 300)->AddComponent<Text>();
    label->SetText("Xin chào! Bạn có khoẻ không?");
    label->SetFontSize(60);
    // The first shot renders the text once; the count is read only after it, so that later frames
    // are measured against a filled cache.
    TakeShot();
    TextCache& text = host->GetRenderer().Text();
    int64_t renders = text.RenderCount();
    TakeShot();
    TakeShot();
    EXPECT_EQ(text.RenderCount(), renders);
    label->SetColor({ 1, 0, 0, 1 });
    Shot red = TakeShot();
    EXPECT_GT(text.RenderCount(), renders) << "the colour is baked into the glyphs";
    // The red text raised the count, so a new base is needed before the fade is measured.
    renders = text.RenderCount();
    EXPECT_GT(red.BrightIn({ 0, 0, 1080, 300 }), 100);
    int reddish = 0;
    // The label is 1080 by 300 units, which is 540 by 150 pixels at half scale.
    for (int x = 0; x < 540; ++x)
        for (int y = 0; y < 150; ++y) {
            Rgb c = red.AtPixel(x, y);
            reddish += c.r > 200 && c.g < 30 && c.b < 30;
        }
    EXPECT_GT(reddish, 50) << "drawn in red";
    label->SetAlpha(0.5f);
    TakeShot();
    EXPECT_EQ(text.RenderCount(), renders) << "a fade reuses the glyphs";
    label->SetText("");
    EXPECT_EQ(TakeShot().BrightIn({ 0, 0, 1080, 300 }), 0);
}

// Checks the order of the three layers on screen, then the two ways of getting the view without
// the overlay: drawn separately at a chosen size, or taken from the screen's own next draw.
TEST_F(UiRendererTest, CameraCanvasLiesUnderThe3DSceneAndOverlayOverIt)
{
    Object* background = MakeCanvas("CameraPicture", CanvasRenderMode::Camera);
    Stretched(background, "Picture")->AddComponent<Image>()->SetColor({ 0, 1, 0, 1 });
    Object* overlay = MakeCanvas("Interface");
    // Centred on (540, 960), the middle of the screen, where the 3D box is drawn too. Canvas point
    // (540, 800) lies above the badge, which starts at 910, and shows the box itself.
    Box(overlay, "Badge", { 490, 910, 100, 100 }, { 1, 1, 1, 1 });

    Object* cam = rt.CreateObject("ARCamera");
    cam->AddComponent<Camera3D>();
    Object* box = rt.CreateObject("Character");
    box->GetTransform().localPosition = { 0, 0, 3 };
    box->AddComponent<MeshRenderer>(Mesh::Box({ 1, 1, 1 }), Color { 1, 0, 0, 1 });

    Shot shot = TakeShot();
    ExpectColor(shot, 540, 960, { 255, 255, 255 }, "overlay over the 3D view");
    Rgb lit = shot.AtCanvas(540, 800);
    EXPECT_GT(lit.r, 150) << "3D box over the camera-mode canvas";
    EXPECT_LT(lit.g, 60) << "the red box, not the green picture (lighting adds a little of every colour)";
    ExpectColor(shot, 40, 40, { 0, 255, 0 }, "camera-mode canvas under everything");

    // What the camera sees, for recording: no overlay interface, at its own size.
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(host->Frames().DrawCameraView(rt, 72, 128, rgba));
    ASSERT_EQ(rgba.size(), 72u * 128u * 4u);
    // Row 64, column 36 of a 72x128 picture with four bytes per pixel: (64 * 72 + 36) * 4 = 18576.
    // The overlay's white badge would give green 255 there, while the red box gives 0.
    size_t centre = (64 * 72 + 36) * 4;
    EXPECT_GT(rgba[centre], 150);
    EXPECT_EQ(rgba[centre + 1], 0) << "no overlay in the camera view";
    EXPECT_EQ(rgba[1], 255) << "camera picture in the corner";
    EXPECT_EQ(host->GetRenderer().OutputWidth(), 540) << "back to the screen afterwards";

    // The same view taken from the screen's own drawing, before the overlay goes on: at the
    // screen's size, while the screen still gets its overlay.
    std::vector<uint8_t> fromScreen;
    int calls = 0, w = 0, h = 0;
    // The request is only noted here; the buffer is filled and the callback run during the next
    // draw. The vector and the captured variables therefore have to outlive that draw.
    host->Frames().TakeCameraViewFromNextDraw(&fromScreen, Renderer::PixelOrder::Rgba, [&](bool ok, int width, int height) {
        EXPECT_TRUE(ok);
        ++calls;
        w = width;
        h = height;
    });
    Shot again = TakeShot();
    ASSERT_EQ(calls, 1);
    ASSERT_EQ(w, 540);
    ASSERT_EQ(h, 960);
    ASSERT_EQ(fromScreen.size(), 540u * 960u * 4u);
    // Gives the first byte of a pixel in the 540-wide view. Pixel (270, 480) is canvas point (540,
    // 960), where the badge would be, and (270, 400) is (540, 800), on the 3D box.
    auto at = [&](int x, int y) { return fromScreen.data() + (static_cast<size_t>(y) * 540 + x) * 4; };
    EXPECT_GT(at(270, 400)[0], 150) << "the 3D box";
    EXPECT_EQ(at(270, 480)[1], 0) << "no overlay in the taken view";
    EXPECT_EQ(at(20, 20)[1], 255) << "camera picture in the corner";
    ExpectColor(again, 540, 960, { 255, 255, 255 }, "the screen keeps its overlay");
    TakeShot();
    EXPECT_EQ(calls, 1) << "one request, one picture";

    // A withdrawn request is not served.
    host->Frames().TakeCameraViewFromNextDraw(&fromScreen, Renderer::PixelOrder::Bgra, [&](bool, int, int) { ++calls; });
    // The buffer's address identifies the request to withdraw, so it must be the same pointer as
    // the one passed in.
    host->Frames().DropCameraViewRequest(&fromScreen);
    TakeShot();
    EXPECT_EQ(calls, 1);
}

// Uses a square output, where the portrait canvas leaves bars of (400 - 225) / 2 = 87.5 pixels at
// each side. Columns 80 and 320 fall in the bars and 95 inside the canvas. Samples are in pixels
// because AtCanvas would take the bars for canvas.
TEST_F(UiRendererTest, CanvasIsFittedIntoOtherAspectsWithBars)
{
    ASSERT_TRUE(host->SetOutputSize(400, 400));
    Object* canvas = MakeCanvas("Canvas");
    Stretched(canvas, "Fill")->AddComponent<Image>()->SetColor({ 1, 1, 1, 1 });
    Shot shot = TakeShot();
    ASSERT_EQ(shot.Width(), 400);
    // 1080x1920 fits 400 high: 225 wide, centred.
    EXPECT_EQ(shot.AtPixel(200, 200), (Rgb { 255, 255, 255 }));
    EXPECT_EQ(shot.AtPixel(80, 200), (Rgb { 0, 0, 0 }));
    EXPECT_EQ(shot.AtPixel(95, 200), (Rgb { 255, 255, 255 }));
    EXPECT_EQ(shot.AtPixel(320, 200), (Rgb { 0, 0, 0 }));
}

// The two widgets differ when their picture is missing: an Image falls back to its colour, while a
// RawImage with no texture draws nothing, even with white set.
TEST_F(UiRendererTest, MissingPictureLeavesThePlainColour)
{
    Object* canvas = MakeCanvas("Canvas");
    Box(canvas, "Broken", { 0, 0, 200, 200 }, { 0, 0, 1, 1 })->SetSprite("no_such_picture");
    auto* raw = Place(canvas, "NoCamera", 200, 0, 200, 200)->AddComponent<RawImage>();
    raw->SetColor({ 1, 1, 1, 1 });
    Shot shot = TakeShot();
    ExpectColor(shot, 100, 100, { 0, 0, 255 }, "image without its picture");
    ExpectColor(shot, 300, 100, { 0, 0, 0 }, "raw image without a texture shows nothing");
}

TEST_F(UiRendererTest, RotatedFullScreenCameraPictureIsDrawnWhole)
{
    // A camera that reports its picture turned by 90 degrees is shown through a widget turned by
    // -90: a large textured quad that is not axis aligned, at full resolution.
    ASSERT_TRUE(host->SetOutputSize(1080, 1920));
    Object* canvas = MakeCanvas("CameraPicture", CanvasRenderMode::Camera);
    Object* picture = rt.CreateObject("Preview", canvas);
    // Turned by 90 degrees, 1080x1920 becomes 1920 wide and 1080 high around the screen's middle,
    // so it covers rows 420 to 1500. Row 600 is in its upper half, 1300 in its lower half and 200
    // above it. At this output size a canvas unit is one pixel.
    picture->GetTransform().sizeDelta = { 1080, 1920 };
    picture->GetTransform().localEulerAngles.z = -90;
    auto frame = std::make_shared<PixelTexture>(1080, 1920);
    auto& px = frame->MutablePixels();
    for (int y = 0; y < 1920; ++y)
        for (int x = 0; x < 1080; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * 1080 + static_cast<size_t>(x)) * 4];
            bool left = x < 540;
            p[0] = left ? 255 : 0;
            p[1] = 0;
            p[2] = left ? 0 : 255;
            p[3] = 255;
        }
    picture->AddComponent<RawImage>()->SetTexture(frame);
    Shot shot = TakeShot();
    // Turned clockwise, the picture's left half lies above the middle of the screen.
    ExpectColor(shot, 540, 600, { 255, 0, 0 }, "left half, now on top");
    ExpectColor(shot, 540, 1300, { 0, 0, 255 }, "right half, now below");
    ExpectColor(shot, 540, 200, { 0, 0, 0 }, "above the turned picture");
}

TEST_F(UiRendererTest, SlicedBoxAtFractionalPlacesIsFilledWithoutSeams)
{
    // At half scale (540x960) slice edges fall between pixels; no row or column between two
    // slices may stay undrawn.
    Object* canvas = MakeCanvas("Boxes");
    Stretched(canvas, "Black")->AddComponent<Image>()->SetColor({ 0, 0, 0, 1 });
    struct Case {
        Rect box;
        Image::SliceBorder border;
    };
    // The boxes mix fractional places, fractional sizes and uneven borders, so slice edges land at
    // different offsets within a pixel. A 5-unit border, for one, is 2.5 pixels wide.
    const Case cases[] = { { { 101, 201.3f, 300, 150.7f }, { 5, 5, 5, 5 } }, { { 33.3f, 500.9f, 411.1f, 97.3f }, { 3, 7, 7, 3 } },
        { { 600.5f, 1200.5f, 87, 321 }, { 6, 6, 6, 6 } } };
    for (const Case& c : cases) {
        Image* image = Box(canvas, "Sliced", c.box, { 1, 1, 1, 1 });
        image->SetSprite("white");
        image->SetType(ImageType::Sliced);
        image->SetBorder(c.border);
    }
    Shot shot = TakeShot();
    // The first box runs from x 101 to 401, which is pixel 50.5 to 200.5. The scan then covers
    // columns 52 to 198 inclusive, leaving out edge pixels that are only partly covered.
    for (const Case& c : cases) {
        // Pixels wholly inside the box, a pixel in from its edges.
        const int x0 = static_cast<int>(std::ceil(c.box.x / 2)) + 1, x1 = static_cast<int>(std::floor((c.box.x + c.box.w) / 2)) - 2;
        const int y0 = static_cast<int>(std::ceil(c.box.y / 2)) + 1, y1 = static_cast<int>(std::floor((c.box.y + c.box.h) / 2)) - 2;
        int dark = 0;
        // The box is white on black, so an undrawn row or column, or one blended with the
        // background, falls below 250 and is counted.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                dark += shot.AtPixel(x, y).r < 250;
        EXPECT_EQ(dark, 0) << "box at " << c.box.x << "," << c.box.y;
    }
}

TEST_F(UiRendererTest, PictureReachingPastTheScreenShowsItsMiddleInPlace)
{
    // A landscape camera picture covering a portrait screen is drawn 3413 px wide, here 300 px
    // right of centre: only a part of it lies on the screen. The colour boundary at the picture's
    // middle column must land 300 px right of the screen's middle, the top band at the top (or at the bottom when mirrored), whichever
    // way the picture is mirrored.
    struct Case {
        const char* name;
        bool mirrorX, mirrorY;
    };
    for (const Case& c : { Case { "as it is", false, false }, Case { "mirrored sideways", true, false },
             Case { "upside down", false, true }, Case { "both", true, true } }) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(host->SetOutputSize(1080, 1920));
        Object* canvas = MakeCanvas("CameraPicture", CanvasRenderMode::Camera);
        Object* picture = rt.CreateObject("Preview", canvas);
        // Scaled to the screen's height, 1920x1080 becomes 3413 by 1920, a factor of about 1.78.
        // With the offset its middle column lands on 540 + 300 = 840, so the samples at 836 and
        // 844 allow an error of less than 4 pixels.
        picture->GetTransform().sizeDelta = { 1920 * 1920 / 1080.f, 1920 };
        picture->GetTransform().anchoredPosition = { 300, 0 };
        // Sideways mirroring goes through the transform and upside down through the UV rectangle,
        // so the two ways are tested alone and together.
        if (c.mirrorX)
            picture->GetTransform().localScale.x = -1;
        auto frame = std::make_shared<PixelTexture>(1920, 1080);
        auto& px = frame->MutablePixels();
        for (int y = 0; y < 1080; ++y)
            for (int x = 0; x < 1920; ++x) {
                uint8_t* p = &px[(static_cast<size_t>(y) * 1920 + static_cast<size_t>(x)) * 4];
                // A yellow band fills the top 108 rows, and below it the left half is red and the
                // right half blue. Drawn, the band is 108 * 1920 / 1080 = 192 pixels high, which
                // is why 188 and 196 are sampled on either side of its edge.
                const bool top = y < 108, left = x < 960;
                p[0] = top ? 255 : left ? 255 : 0;
                p[1] = top ? 255 : 0;
                p[2] = top ? 0 : left ? 0 : 255;
                p[3] = 255;
            }
        auto* raw = picture->AddComponent<RawImage>();
        raw->SetTexture(frame);
        if (c.mirrorY)
            raw->SetUvRect({ 0, 1, 1, -1 });
        Shot shot = TakeShot();
        const Rgb leftColour = c.mirrorX ? Rgb { 0, 0, 255 } : Rgb { 255, 0, 0 };
        const Rgb rightColour = c.mirrorX ? Rgb { 255, 0, 0 } : Rgb { 0, 0, 255 };
        const float bandY = c.mirrorY ? 1900 : 20, bodyY = c.mirrorY ? 20 : 1900;
        ExpectColor(shot, 836, 960, leftColour, "just left of the picture's middle");
        ExpectColor(shot, 844, 960, rightColour, "just right of the picture's middle");
        ExpectColor(shot, 1, 960, leftColour, "left edge");
        ExpectColor(shot, 1078, 960, rightColour, "right edge");
        ExpectColor(shot, 540, bandY, { 255, 255, 0 }, "the picture's top band");
        ExpectColor(shot, 1000, bodyY, rightColour, "the other end");
        ExpectColor(shot, 1000, c.mirrorY ? 1920 - 188 : 188, { 255, 255, 0 }, "the band's inner edge");
        ExpectColor(shot, 1000, c.mirrorY ? 1920 - 196 : 196, rightColour, "just past the band");
        // Without this the next case would have two camera canvases in the scene.
        rt.Destroy(canvas);
    }
}

// Hides and shows a view first with budgets of 0 and then with the default ones, counting how
// often a generated texture is painted. The colours are checked after each return, so that a
// reloaded texture has to match the first one.
TEST_F(UiRendererTest, HiddenViewsGiveTheirTexturesBackOverTheBudgetAndLookTheSameWhenShownAgain)
{
    Renderer& renderer = host->Frames().GetRenderer();
    int paints = 0;
    // The painter can run again whenever the texture needs a new upload, so it fills the whole
    // buffer from nothing; the counter shows how often that happened.
    auto painted = std::make_shared<GeneratedTexture>(64, 64, [&paints](uint8_t* rgba, int w, int h) {
        ++paints;
        for (int i = 0; i < w * h; ++i) {
            rgba[i * 4] = 20;
            rgba[i * 4 + 1] = 200;
            rgba[i * 4 + 2] = 90;
            rgba[i * 4 + 3] = 255;
        }
    });
    Object* canvas = MakeCanvas("Canvas");
    Object* view = Stretched(canvas, "View");
    auto* group = view->AddComponent<CanvasGroup>();
    Box(view, "Picture", { 0, 0, 400, 400 }, { 1, 1, 1, 1 })->SetSprite("swatch");
    Box(view, "Painted", { 400, 0, 400, 400 }, { 1, 1, 1, 1 })->SetTexture(painted);
    auto* label = Place(view, "Label", 0, 500, 1080, 200)->AddComponent<Text>();
    label->SetText("Wobble");
    label->SetFontSize(80);
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        Shot shot = TakeShot();
        ExpectColor(shot, 200, 200, { 200, 100, 50 }, "picture");
        ExpectColor(shot, 600, 200, { 20, 200, 90 }, "painted texture");
        EXPECT_GT(shot.BrightIn({ 0, 500, 1080, 200 }), 100) << "text";
        // The renderer keeps its own copy; the source's pixels are let go.
        EXPECT_FALSE(painted->HoldsPixels());
    };

    // Nothing beyond what is on screen is kept.
    renderer.SetTextureBudget(0);
    renderer.Text().SetBudget(0);
    check("first shown");
    EXPECT_EQ(paints, 1);
    EXPECT_GT(renderer.ReloadableBytes(), 0u);
    EXPECT_GT(renderer.Text().Size(), 0u);

    group->SetAlpha(0);
    // Draws a frame without the view; the textures are given back in the course of that frame, not
    // by SetAlpha.
    TakeShot();
    EXPECT_EQ(renderer.ReloadableBytes(), 0u) << "a hidden view holds no textures";
    EXPECT_EQ(renderer.Text().Size(), 0u);

    group->SetAlpha(1);
    check("shown again");
    EXPECT_EQ(paints, 2) << "painted again for its new upload";

    // Within the budget, going away and back loads and paints nothing again.
    renderer.SetTextureBudget(Renderer::kDefaultTextureBudget);
    renderer.Text().SetBudget(TextCache::kDefaultBudget);
    // Taken while the picture is loaded. Getting an equal handle after hiding and showing means
    // the same upload was kept.
    const TextureHandle picture = renderer.Picture("swatch");
    group->SetAlpha(0);
    TakeShot();
    group->SetAlpha(1);
    check("shown again within the budget");
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(renderer.Picture("swatch"), picture) << "the same picture, not loaded again";
}

// A full-screen view drawn opaquely hides what is under it: those items and the 3D scene are not
// drawn, and the picture is the one the view alone gives. A view that lets anything through
// (translucent, or a picture with transparent pixels) hides nothing; a recording frame draws the
// layers under the interface in full.
TEST_F(UiRendererTest, AnOpaqueFullScreenViewHidesWhatIsUnderIt)
{
    Object* camera = MakeCanvas("CameraPicture", CanvasRenderMode::Camera);
    Stretched(camera, "Picture")->AddComponent<Image>()->SetColor({ 0, 1, 0, 1 });
    Object* eye = rt.CreateObject("ARCamera");
    eye->AddComponent<Camera3D>();
    Object* box = rt.CreateObject("Character");
    box->GetTransform().localPosition = { 0, 0, 3 };
    box->AddComponent<MeshRenderer>(Mesh::Box({ 1, 1, 1 }), Color { 1, 0, 0, 1 });
    Object* screen = MakeCanvas("Screen");
    for (int i = 0; i < 5; ++i)
        Box(screen, fmt::format("Row {}", i), { 40, 200.f + 200.f * static_cast<float>(i), 1000, 150 }, { 0, 0, 1, 1 });
    // Made after the other canvases, so it is drawn over them.
    Object* popup = MakeCanvas("Popup");
    Image* sheet = Stretched(popup, "Sheet")->AddComponent<Image>();
    sheet->SetSprite("swatch");
    Box(popup, "Button", { 440, 1600, 200, 100 }, { 1, 1, 1, 1 });

    Shot covered = TakeShot("covered.png");
    const auto& stats = host->Frames().LastStats();
    EXPECT_EQ(stats.ui.covered, 6) << "the camera picture and the five rows, nothing of the popup";
    EXPECT_EQ(stats.world.triangles, 0) << "the 3D scene lies under the sheet";
    ExpectColor(covered, 540, 960, { 200, 100, 50 }, "the sheet");
    ExpectColor(covered, 540, 1650, { 255, 255, 255 }, "the popup's button over it");

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case lettingThrough[] = {
        { "a translucent sheet", [&] { sheet->SetColor({ 1, 1, 1, 0.99f }); } },
        { "a sheet smaller than the screen", [&] {
             sheet->SetColor({ 1, 1, 1, 1 });
             // With stretched anchors this makes the sheet two units narrower than the canvas, one
             // pixel at this scale. That is enough for it to stop counting as full-screen.
             sheet->GetObject()->GetTransform().sizeDelta = { -2, 0 };
         } },
    };
    std::string glError;
    // Tells whether a GL world renderer can be made on this machine. HoldsGl() is compared with
    // the answer, so the test holds with and without GL.
    const bool glHere = GlWorldRenderer::Create(glError) != nullptr;
    for (const Case& c : lettingThrough) {
        // The changes build on each other: the second case makes the sheet opaque again before it
        // shrinks it, so that only the size is at work.
        c.change();
        TakeShot();
        EXPECT_EQ(host->Frames().LastStats().ui.covered, 0) << c.what;
        EXPECT_GT(host->Frames().LastStats().world.triangles, 0) << c.what;
        EXPECT_EQ(host->Frames().HoldsGl(), glHere) << c.what;
    }
    // The second case already restored the colour, so only the size has to be put back for the
    // sheet to cover the screen again.
    sheet->GetObject()->GetTransform().sizeDelta = { 0, 0 };
    // Covered again: the scene's GL (where there is one) is let go until the scene shows.
    TakeShot();
    EXPECT_EQ(host->Frames().LastStats().world.triangles, 0);
    EXPECT_FALSE(host->Frames().HoldsGl());

    // What the recorder takes lies under the interface: drawn in full while it is taken.
    std::vector<uint8_t> view;
    host->Frames().TakeCameraViewFromNextDraw(&view, Renderer::PixelOrder::Rgba, [](bool, int, int) { });
    TakeShot();
    ASSERT_EQ(view.size(), 540u * 960u * 4u);
    // The green byte of row 480, column 20, which lies well to the side of the 3D box, so the
    // camera picture shows there.
    EXPECT_EQ(view[(480 * 540 + 20) * 4 + 1], 255) << "the camera picture in the taken view";
    EXPECT_GT(host->Frames().LastStats().world.triangles, 0);
    // A recording under the covering view takes the layers below on most frames: GL stays while
    // views are taken, and goes once none was for a while.
    TakeShot();
    EXPECT_EQ(host->Frames().LastStats().world.triangles, 0);
    EXPECT_EQ(host->Frames().HoldsGl(), glHere) << "a view was taken just now";
    // The grace time in frames at 60 a second, rounded up, plus one so that it has surely run out.
    host->RunFrames(static_cast<int>(std::ceil(FrameRenderer::kCoveredGlGraceSeconds * 60)) + 1);
    TakeShot();
    EXPECT_FALSE(host->Frames().HoldsGl());

    // The same picture as the popup alone gives.
    camera->SetActive(false);
    screen->SetActive(false);
    box->SetActive(false);
    Shot alone = TakeShot("alone.png");
    // The points lie above the rows, on the first row (200 to 350), between the last two rows (950
    // to 1000) and on the button. They are compared exactly, as hidden layers must leave no trace.
    for (float y : { 100.f, 300.f, 960.f, 1650.f })
        EXPECT_EQ(covered.AtCanvas(540, y), alone.AtCanvas(540, y)) << y;
}

// A picture drawn scaled frame after frame is stretched once and its copy kept: the frames that
// draw from the kept copy, tinted or not, must look exactly like the one stretched afresh.
TEST_F(UiRendererTest, APictureScaledFrameAfterFrameLooksTheSameFromItsKeptCopy)
{
    {
        // Left half red, right half green, translucent: a wrong part or an unfilled copy shows.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
        // Alpha 200 over the blue background gives 255 * 200 / 255 = 200 of the half's own colour
        // and 55 of blue, the values expected below.
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 0, 200));
        SDL_Rect right { 8, 0, 8, 16 };
        SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 255, 0, 200));
        IMG_SavePNG(s, (dir / "pictures" / "halves.png").c_str());
        SDL_FreeSurface(s);
    }
    Object* canvas = MakeCanvas("Canvas");
    Box(canvas, "Back", { 0, 0, 1080, 1920 }, { 0, 0, 1, 1 });
    Image* icon = Place(canvas, "Icon", 100, 100, 600, 600)->AddComponent<Image>();
    icon->SetSprite("halves");
    auto bytes = [&](const std::string& name) {
        TakeShot(name);
        std::ifstream in(dir / name, std::ios::binary);
        // Whole files are compared, so a difference in a single pixel fails. This works because
        // the same pixels saved in the same way give the same bytes.
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string fresh = bytes("fresh.png");
    Shot first(dir / "fresh.png");
    ExpectColor(first, 200, 400, { 200, 0, 55 }, "the red half over the blue", 4);
    ExpectColor(first, 600, 400, { 0, 200, 55 }, "the green half over the blue", 4);
    // Nothing changes between these frames, so they are the ones that may draw from the kept copy;
    // the fresh shot is the reference.
    for (int frame = 2; frame <= 4; ++frame)
        EXPECT_EQ(bytes(fmt::format("frame{}.png", frame)), fresh) << "frame " << frame;

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        { "tinted", [&] { icon->SetColor({ 1, 1, 1, 0.5f }); } },
        { "at another size", [&] { icon->GetObject()->GetTransform().sizeDelta = { 500, 500 }; } },
    };
    for (const Case& c : cases) {
        // The tint stays on when the size changes, so the second case also covers a tinted copy at
        // a new size. The first shot after a change becomes the reference for the two that follow.
        c.change();
        const std::string changed = bytes("changed.png");
        // Makes sure the change reached the screen; otherwise the comparisons below would hold for
        // a copy that ignores it.
        EXPECT_NE(changed, fresh) << c.what;
        for (int frame = 2; frame <= 3; ++frame)
            EXPECT_EQ(bytes("again.png"), changed) << c.what << ", frame " << frame;
    }
}

// What an opaque full-screen view covers is not laid out either, while the view stays as it was
// drawn; the frame in which it goes, fades or moves lays the views under it out before they are
// drawn again, so they never show a stale layout.
TEST_F(UiRendererTest, WhatAnOpaqueFullScreenViewCoversIsNotLaidOutUntilUncovered)
{
    Object* screen = MakeCanvas("Screen");
    Object* column = Place(screen, "Column", 40, 200, 1000, 1400);
    auto* group = column->AddComponent<VerticalLayoutGroup>();
    // The group sets its rows' sizes and does not stretch them in height, so they stack at 100
    // units each: the first at 200, the next at 300.
    group->SetChildControlSize(true, true);
    group->SetChildForceExpand(true, false);
    auto addRow = [&](const std::string& name) {
        Object* row = rt.CreateObject(name, column);
        row->AddComponent<Image>();
        row->AddComponent<LayoutElement>()->SetPreferredHeight(100);
        return row;
    };
    Object* first = addRow("First");
    addRow("Second");
    Object* popup = MakeCanvas("Popup");
    Image* sheet = Stretched(popup, "Sheet")->AddComponent<Image>();
    sheet->SetSprite("swatch");
    // The popup's own layout runs: it is what shows.
    Object* buttons = Place(popup, "Buttons", 0, 1500, 1080, 200);
    buttons->AddComponent<VerticalLayoutGroup>();
    UiSystem& ui = UiSystem::Install(rt);
    // The top edge in canvas units, read from the transforms as they stand, so it shows whether a
    // layout pass has moved the row.
    auto rowTop = [&](Object* row) { return RectTransformUtility::CanvasRect(*row).y; };

    // The sheet counts as covering only once it has been drawn so. The step inside this shot comes
    // before its draw, which is why a further step is needed before the counters are read.
    TakeShot();
    rt.Step(1.0 / 60);
    EXPECT_EQ(ui.LastLayout().covered, 1) << "the column under the sheet";
    EXPECT_EQ(ui.LastLayout().laidOut, 1) << "the popup's buttons";
    // A row comes in at the top while covered: nothing moves under the sheet.
    Object* fresh = addRow("Fresh");
    // A layout pass would now put Fresh at 200 and push First to 300, so First staying at 200
    // shows that the column was skipped.
    fresh->SetAsFirstSibling();
    rt.Step(1.0 / 60);
    EXPECT_EQ(ui.LastLayout().covered, 1);
    EXPECT_FLOAT_EQ(rowTop(first), 200) << "left as it was";

    struct Case {
        const char* what;
        std::function<void()> uncover;
        std::function<void()> cover;
    };
    const Case cases[] = {
        { "the popup goes", [&] { popup->SetActive(false); }, [&] { popup->SetActive(true); } },
        { "the sheet fades", [&] { sheet->SetColor({ 1, 1, 1, 0.5f }); }, [&] { sheet->SetColor({ 1, 1, 1, 1 }); } },
        { "the sheet shrinks", [&] { sheet->GetObject()->GetTransform().localScale = { 0.9f, 0.9f, 1 }; },
            [&] { sheet->GetObject()->GetTransform().localScale = { 1, 1, 1 }; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.uncover();
        // A single step has to be enough: the column is laid out in the same frame that uncovers
        // it, with no draw in between.
        rt.Step(1.0 / 60);
        EXPECT_EQ(ui.LastLayout().covered, 0);
        EXPECT_FLOAT_EQ(rowTop(fresh), 200) << "laid out in the frame that shows it";
        EXPECT_FLOAT_EQ(rowTop(first), 300);
        c.cover();
        TakeShot();
        // Moved to the end, Fresh would go to 400 if the column were laid out. It stays at 200, so
        // the column was skipped once more.
        fresh->SetAsLastSibling();
        rt.Step(1.0 / 60);
        EXPECT_EQ(ui.LastLayout().covered, 1) << "covered again once drawn so";
        EXPECT_FLOAT_EQ(rowTop(fresh), 200);
        // Puts the order back, so that the next case again expects Fresh at 200 and First at 300.
        fresh->SetAsFirstSibling();
    }
    // Asked for, a covered subtree is laid out all the same.
    fresh->SetAsLastSibling();
    // The sheet still covers the column here. With Fresh last, First has to move up from 300 to
    // 200, which only a real layout pass can do.
    ui.ForceRebuildLayoutImmediate(*column);
    EXPECT_FLOAT_EQ(rowTop(first), 200);
}
