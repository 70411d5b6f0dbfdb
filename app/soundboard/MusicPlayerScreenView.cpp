/*
 * Builds the board's object tree in code and registers that builder as the view template for
 * kPath. Build adds the screen component first and then stores each control in its fields, which
 * is where the screen finds them when it connects its handlers; a control left out there stays
 * unconnected. Sound rows and ad slots are not made here: the screen gets two templates and the
 * list clones them when needed. Positions count from the parent's top left corner, so moving a
 * parent moves all its parts.
 */
#include "app/soundboard/MusicPlayerScreenView.h"

#include "app/ads/MRECCollapClearance.h"
#include "app/ads/NativeAdsViews.h"
#include "app/shell/RoundedBox.h"
#include "app/shell/UiBuild.h"
#include "app/soundboard/MusicPlayerItem.h"
#include "app/soundboard/MusicPlayerScreen.h"
#include "app/soundboard/PlayButton.h"
#include "app/soundboard/ScaleAnimationButton.h"
#include "app/soundboard/SliderMusic.h"
#include "engine/core/Runtime.h"
#include "engine/ui/RecycledList.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/ui/ViewTemplates.h"

using namespace MusicPlayerSpace;

namespace {

// The list fills the screen between the top bar and the player panel; the panel ends above the
// banner strip (from y = 1770 on the reference canvas).
constexpr float kListTop = 190;
// Ends at 190 + 1130 = 1320, which leaves 20 before the panel; change it together with kPanelTop.
constexpr float kListHeight = 1130;
constexpr float kPanelTop = 1340;
// Ends at 1340 + 410 = 1750, 20 above the banner strip.
constexpr float kPanelHeight = 410;
constexpr float kPanelWidth = 1000;
// Centred in the panel this leaves (1000 - 860) / 2 = 70 on each side, the same 70 the time texts
// use below.
constexpr float kTrackWidth = 860;

wp::Button* PressableButton(wp::Object* parent, const std::string& name, const std::string& sprite, float x, float y,
    float size)
{
    wp::Object* object = UiBuild::Child(parent, name);
    UiBuild::PlaceTopLeft(object, x, y, size, size);
    wp::Button* button = UiBuild::AddButton(object, sprite);
    auto* press = object->AddComponent<ScaleAnimationButton>();
    // The press animation needs both references: the button to follow and the object to scale.
    press->_button = button;
    press->_rect = object;
    return button;
}

void BuildSlider(MusicPlayerScreen* screen, wp::Object* panel)
{
    wp::Object* root = UiBuild::Child(panel, "_slider");
    // The touch area reaches 30 past the track on both sides, half the handle's width of 60, so
    // the handle stays inside it at 0 and at 1. The root therefore starts at 70 - 30 = 40, and the
    // track's own offset of 30 puts it back at 70.
    UiBuild::PlaceTopLeft(root, (kPanelWidth - kTrackWidth) / 2 - 30, 40, kTrackWidth + 60, 80);
    // The touch area is taller than the track, so the thin track is easy to grab.
    UiBuild::AddFill(root, UiBuild::Hex(0xffffff, 0.001f));
    auto* slider = root->AddComponent<wp::Slider>();

    wp::Object* track = UiBuild::Child(root, "Background");
    // The 28 centres the track in the root: (80 - 24) / 2. The fill area below must use the same
    // rectangle to lie exactly on it.
    UiBuild::PlaceTopLeft(track, 30, 28, kTrackWidth, 24);
    track->AddComponent<wp::Image>()->SetTexture(RoundedBox::Texture(static_cast<int>(kTrackWidth), 24, 12, 0xe3dcf2, 0xd4cae9));
    // The pictures let touches through, here and for the fill and the handle, so that the root
    // with the slider receives them all.
    UiBuild::ClickThrough(track);

    wp::Object* fillArea = UiBuild::Child(root, "Fill Area");
    UiBuild::PlaceTopLeft(fillArea, 30, 28, kTrackWidth, 24);
    wp::Object* fill = UiBuild::Child(fillArea, "Fill");
    auto* fillImage = fill->AddComponent<wp::Image>();
    fillImage->SetTexture(RoundedBox::Texture(static_cast<int>(kTrackWidth), 24, 12, 0x9b6ee0, 0x7e57c2));
    // A filled picture is cut off at the amount instead of being squeezed, so its rounded left end
    // keeps its shape at every position.
    fillImage->SetType(wp::ImageType::Filled);
    fillImage->SetFillMethod(wp::FillMethod::Horizontal);
    fillImage->SetFillAmount(0);
    UiBuild::ClickThrough(fill);
    slider->SetFillRect(fill);

    wp::Object* handleArea = UiBuild::Child(root, "Handle Slide Area");
    // Has the track's left edge and width, so the handle's travel matches the fill, but the full
    // height of 80 for the taller handle.
    UiBuild::PlaceTopLeft(handleArea, 30, 0, kTrackWidth, 80);
    wp::Object* handle = UiBuild::Child(handleArea, "Handle");
    handle->GetTransform().sizeDelta = { 60, 0 };
    handle->AddComponent<wp::Image>()->SetTexture(RoundedBox::Texture(60, 80, 30, 0xffffff, 0xf3eefc, 0x7e57c2, 6, 4));
    UiBuild::ClickThrough(handle);
    slider->SetHandleRect(handle);
    // Sets the starting position without raising a change, which would otherwise count as a seek.
    slider->SetValueWithoutNotify(0);

    auto* music = root->AddComponent<SliderMusic>();
    music->_slider = slider;
    // The screen gets the SliderMusic wrapper, not the slider itself, and listens to its start,
    // change and end events.
    screen->_slider = music;
}

void BuildPlayButton(MusicPlayerScreen* screen, wp::Object* panel, float x, float y, float size)
{
    wp::Object* root = UiBuild::Child(panel, "_playButton");
    UiBuild::PlaceTopLeft(root, x, y, size, size);
    // The glyph pictures carry their own round face; this one only takes the touches.
    auto* face = UiBuild::AddFill(root, UiBuild::Hex(0xffffff, 0.001f));
    auto* button = root->AddComponent<wp::Button>();
    button->SetTargetGraphic(face);
    auto* press = root->AddComponent<ScaleAnimationButton>();
    press->_button = button;
    press->_rect = root;

    // Both glyphs fill the same square, one over the other, and let touches through to the face.
    auto glyph = [&](const char* name, const char* sprite) {
        wp::Object* o = UiBuild::Child(root, name);
        UiBuild::PlaceTopLeft(o, 0, 0, size, size);
        UiBuild::AddImage(o, sprite);
        UiBuild::ClickThrough(o);
        return o;
    };
    auto* play = root->AddComponent<PlayButton>();
    play->_button = button;
    play->_targetImage = face;
    // The pictures look swapped but are not: the glyph for the playing state shows the pause sign,
    // the action a tap then brings, and the glyph for the paused state shows the play sign.
    play->_playButton = glyph("Playing", "btn_pause");
    play->_pauseButton = glyph("Paused", "btn_play");
    screen->_playButton = play;
}

} // namespace

void MusicPlayerScreenView::Register(wp::Runtime& runtime)
{
    wp::ViewTemplates::Of(runtime).Register(kPath, [](wp::Object* parent) { return Build(parent); });
}

wp::Object* MusicPlayerScreenView::Build(wp::Object* parent)
{
    wp::Object* root = UiBuild::ViewRoot(parent, "MusicPlayerSpace.MusicPlayerScreen");
    auto* screen = root->AddComponent<MusicPlayerScreen>();

    UiBuild::AddImage(UiBuild::Child(root, "Background"), "bg_home", false);

    // ---- top bar
    wp::Object* bar = UiBuild::TopBar(root, "soundboard_title");
    screen->_backButton = PressableButton(bar, "_backButton", "btn_back", 30, 30, 120);
    // 930 + 120 + 30 = 1080, so the button keeps the same margin of 30 on the right as the back
    // button has on the left.
    screen->_settingButton = PressableButton(bar, "_settingButton", "btn_settings", 930, 30, 120);

    // ---- the list
    wp::Object* view = UiBuild::Child(root, "_scollRect");
    UiBuild::PlaceTopLeft(view, 40, kListTop, 1000, kListHeight);
    UiBuild::ScrollList list = UiBuild::AddScrollList(view, "_container", { .spacing = 22, .padding = { 0, 0, 10,
        30 } });
    screen->_scollRect = list.scroll;
    screen->_container = list.content;
    // The screen's LoadData looks for this component on the container; without it no rows would be
    // made.
    list.content->AddComponent<wp::RecycledList>();

    // The builder runs each time the list needs a new row, not here. The template's name also
    // becomes the start of each row's name.
    screen->_itemTemplate = wp::Template("_itemTemplate",
        [](wp::Object* parent) { return MusicPlayerItem::Build(parent->GetRuntime(), parent); });
    // A native ad row a little taller than a sound's row; it loads its ad once.
    screen->_nativeAdsLoadOnce = wp::Template("_nativeAdsLoadOnce", [](wp::Object* parent) {
        return NativeAdsViews::BuildListSlot(parent, "_nativeAdsLoadOnce", 1000, 172);
    });

    // ---- the player
    wp::Object* panel = UiBuild::Child(root, "Player");
    UiBuild::PlaceTopLeft(panel, 40, kPanelTop, kPanelWidth, kPanelHeight);
    panel->AddComponent<wp::Image>()->SetTexture(
        RoundedBox::Texture(static_cast<int>(kPanelWidth), static_cast<int>(kPanelHeight), 48, 0xffffff, 0xf3eefc, 0xd9cff0, 4, 10));
    BuildSlider(screen, panel);

    auto timeText = [&](const char* name, float x, wp::TextAnchor anchor) {
        wp::Object* o = UiBuild::Child(panel, name);
        // The text starts at 118 while the slider's touch area reaches down to 120, so it lets
        // touches through and does not take that edge from the slider.
        UiBuild::PlaceTopLeft(o, x, 118, 220, 56);
        auto* text = UiBuild::AddText(o, "00:00", 40, UiBuild::Hex(0x5b4a78), anchor, wp::FontStyle::Normal);
        UiBuild::ClickThrough(o);
        return text;
    };
    screen->_startTimeText = timeText("_startTimeText", 70, wp::TextAnchor::MiddleLeft);
    // 1000 - 70 - 220 = 710, so the right-aligned text ends at 930, exactly where the track ends.
    screen->_endTimeText = timeText("_endTimeText", kPanelWidth - 70 - 220, wp::TextAnchor::MiddleRight);

    // The row starts below the times, which end at 118 + 56 = 174, and the play button ends at 190
    // + 190 = 380, 30 above the panel's lower edge.
    constexpr float kPlay = 190, kStep = 140, kRowY = 190;
    BuildPlayButton(screen, panel, (kPanelWidth - kPlay) / 2, kRowY, kPlay);
    // The play button covers 405 to 595, so this one starts at 405 - 60 - 140 = 205. Adding (190 -
    // 140) / 2 = 25 to the top centres the smaller button on the larger one.
    screen->_previousButton = PressableButton(panel, "_previousButton", "btn_prev", (kPanelWidth - kPlay) / 2 - 60 - kStep,
        kRowY + (kPlay - kStep) / 2, kStep);
    // Mirrors the previous button: it starts at 595 + 60 = 655 and ends at 795, which leaves 205
    // on the right as well.
    screen->_nextButton = PressableButton(panel, "_nextButton", "btn_next", (kPanelWidth + kPlay) / 2 + 60,
        kRowY + (kPlay - kStep) / 2, kStep);
    // The board opens the collapsible MREC over the bottom: the player rises above it meanwhile,
    // and the list ends above the risen player, so no row is cut or lies under the ad.
    auto* clearance = root->AddComponent<MRECCollapClearance>();
    clearance->_targets = { panel };
    clearance->_shortened = { view };
    return root;
}
