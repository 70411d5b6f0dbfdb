/*
 * Builds the home screen's object tree in code and registers the builder under kPath. Build adds
 * the background, the logo, the settings button and five captioned tiles, and then hands the
 * buttons and the lock mark to the HomeScreen component. Click handlers come from two places: the
 * call, chat and feed tiles are bound here, the other buttons in HomeScreen::OnInit. Children are
 * added from back to front, so their order matters.
 */
#include "app/home/HomeScreenView.h"

#include "app/home/HomeScreen.h"
#include "app/shell/UiBuild.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/ViewTemplates.h"

#include <string>

namespace {

// Feature tiles: three on the first row, two centred on the second, all above the place where
// the ad service puts the home screen's MREC (900×750 units from y = 940 down to 1690 on the
// reference canvas) and, below it, the banner.
constexpr float kTile = 250;
constexpr float kLabelHeight = 54;
// The first row's captions end at 250 + 250 + 2 + 54 = 556, clear of the second row at 592; the
// second row's end at 898, above the ad at 940.
constexpr float kRowTop[2] { 250, 592 };
constexpr float kColumnGap = 70;

struct Tile {
    wp::Object* root;
    wp::Button* button;
};

Tile MakeTile(wp::Object* parent, const std::string& name, const std::string& sprite, const std::string& labelKey,
    float x, float y)
{
    wp::Object* root = UiBuild::Child(parent, name);
    UiBuild::PlaceTopLeft(root, x, y, kTile, kTile);
    wp::Button* button = UiBuild::AddButton(root, sprite);

    wp::Object* caption = UiBuild::Child(root, "Label");
    // The caption is 320 wide, exactly one tile plus one gap, so neighbouring captions touch but
    // do not overlap.
    UiBuild::PlaceTopLeft(caption, -35, kTile + 2, kTile + 70, kLabelHeight);
    // Longer names (other languages) shrink to fit under the tile.
    UiBuild::FitText(UiBuild::AddLocalizedText(caption, labelKey, 38, UiBuild::Hex(0x2b2140)), 26);
    return { root, button };
}

// Left edge of a column in a row centred on the 1080 wide canvas. Three columns take 890 units and
// start at 95, 415 and 735; two take 570 and start at 255 and 575.
float RowX(int column, int columns)
{
    const float width = columns * kTile + (columns - 1) * kColumnGap;
    return (1080 - width) / 2 + column * (kTile + kColumnGap);
}

} // namespace

void HomeScreenView::Register(wp::Runtime& runtime)
{
    wp::ViewTemplates::Of(runtime).Register(kPath, [](wp::Object* parent) { return Build(parent); });
}

wp::Object* HomeScreenView::Build(wp::Object* parent)
{
    wp::Object* root = UiBuild::ViewRoot(parent, "HomeScreen");
    auto* home = root->AddComponent<HomeScreen>();

    UiBuild::AddImage(UiBuild::Child(root, "Background"), "bg_home", false);

    wp::Object* logo = UiBuild::Child(root, "Logo");
    UiBuild::PlaceTopCentre(logo, 0, 44, 640, 160);
    UiBuild::AddImage(logo, "logo");
    UiBuild::ClickThrough(logo);

    home->_btnSetting = UiBuild::IconButton(root, "_btnSetting", "btn_settings", 936, 44, 120);

    wp::Object* tiles = UiBuild::Child(root, "Tiles");
    Tile call = MakeTile(tiles, "ClickCall", "home_btn_call", "home_call", RowX(0, 3), kRowTop[0]);
    Tile chat = MakeTile(tiles, "ClickChat", "home_btn_chat", "home_chat", RowX(1, 3), kRowTop[0]);
    Tile feed = MakeTile(tiles, "ClickZezIza", "home_btn_feed", "home_feed", RowX(2, 3), kRowTop[0]);
    Tile ar = MakeTile(tiles, "_arButton", "home_btn_ar", "home_ar", RowX(0, 2), kRowTop[1]);
    Tile sound = MakeTile(tiles, "_soundBoardButton", "home_btn_soundboard", "home_soundboard", RowX(1, 2), kRowTop[1]);

    // The scene binds these three; OnInit binds the others.
    auto bind = [home](wp::Button* button, void (HomeScreen::*handler)()) {
        // The lambda holds a raw pointer to the screen, so the subscription is given to that same
        // screen to own.
        home->Own(button->onClick.AddListener([home, handler] { (home->*handler)(); }));
    };
    bind(call.button, &HomeScreen::ClickCall);
    bind(chat.button, &HomeScreen::ClickChat);
    bind(feed.button, &HomeScreen::ClickZezIza);
    // Only the references are passed on. A sound board handler added here as well would run twice
    // per click, as OnInit does not clear that button's listeners.
    home->_arButton = ar.button;
    home->_soundBoardButton = sound.button;

    wp::Object* lock = UiBuild::Child(feed.root, "_goLockZezIza");
    // Sits on the tile's upper right corner, 24 units past its right edge (158 + 116 = 274) and 22
    // above its top.
    UiBuild::PlaceTopLeft(lock, kTile - 92, -22, 116, 116);
    UiBuild::AddImage(lock, "icon_lock");
    // A tap on the lock has to reach the feed button beneath, whose handler explains why the feed
    // is closed.
    UiBuild::ClickThrough(lock);
    home->_goLockZezIza = lock;
    return root;
}
