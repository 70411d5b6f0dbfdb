/*
 * Builds the AR screen's object tree in code and stores the created parts in the public fields of
 * its components. Build makes the root with its ScreenAR, adds the buttons and the joystick, and
 * leaves the record button and the character panel to helpers that return their component. Most
 * positions are measured from the parent's top left; the tray, its container and the joystick knob
 * use anchors of their own.
 */
#include "app/ar/ScreenARView.h"

#include "app/ar/ARContent.h"
#include "app/ar/Character3DItem.h"
#include "app/ar/CharacterPanel.h"
#include "app/ar/RecordButton.h"
#include "app/ar/ScalerButton.h"
#include "app/ar/ScreenAR.h"
#include "app/shell/RoundedBox.h"
#include "app/shell/UiBuild.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/Text.h"
#include "engine/ui/ViewTemplates.h"

namespace {

// Three items with two gaps take 3 * 140 + 2 * 16 = 452; with the padding of 11 above them they
// end at 463, inside the open tray's height of 500.
constexpr float kTopButton = 140;
constexpr float kItem = 140;
constexpr float kItemGap = 16;
constexpr float kTrayPadding = 11;

wp::Button* RoundButton(wp::Object* parent, const char* name, const char* sprite, float x, float y, float size)
{
    wp::Object* o = UiBuild::Child(parent, name);
    UiBuild::PlaceTopLeft(o, x, y, size, size);
    return UiBuild::AddButton(o, sprite);
}

// Anchors the element to its parent's right edge at a distance top from the parent's top; the
// anchored x is then the distance the element is pushed out to the right.
void PlaceRight(wp::Object* o, float top, float w, float h)
{
    auto& t = o->GetTransform();
    t.anchorMin = t.anchorMax = { 1, 1 };
    t.pivot = { 1, 1 };
    t.anchoredPosition = { 0, -top };
    t.sizeDelta = { w, h };
}

wp::Object* BuildItem(wp::Object* parent)
{
    wp::Object* root = parent->GetRuntime().CreateObject("_itemTemplate", parent);
    UiBuild::PlaceTopLeft(root, 0, 0, kItem, kItem);
    auto* item = root->AddComponent<Character3DItem>();
    wp::Object* icon = UiBuild::Child(root, "_icon");
    item->_icon = UiBuild::AddImage(icon, "");
    item->_selectButton = icon->AddComponent<wp::Button>();
    wp::Object* mark = UiBuild::Child(root, "_selectGo");
    // At x 88 and y -8 with a size of 60, the mark sticks out 8 past the item's top and right
    // edges.
    UiBuild::PlaceTopLeft(mark, kItem - 52, -8, 60, 60);
    UiBuild::AddImage(mark, "icon_check");
    UiBuild::ClickThrough(mark);
    item->_selectGo = mark;
    return root;
}

// The panel object holds the toggle, the toggle holds the round button and the tray, and the tray
// holds the container for the items. Without an ARContent service the panel's config is left as it
// was.
CharacterPanel* BuildPanel(wp::Object* root)
{
    wp::Object* panelObject = UiBuild::Child(root, "_characterPanel");
    auto* panel = panelObject->AddComponent<CharacterPanel>();
    if (auto* content = root->GetRuntime().GetServices().Find<ARContent>())
        panel->_chactacter3DConfig = content->Characters;

    wp::Object* scalerObject = UiBuild::Child(panelObject, "_scalerButton");
    auto* scaler = scalerObject->AddComponent<ScalerButton>();
    panel->_scalerButton = scaler;
    // 1080 - 40 - 140 puts the left edge at 900, which leaves a margin of 40 on the right, as for
    // the album button above it.
    scaler->_showButton = RoundButton(scalerObject, "_showButton", "btn_characters", 1080 - 40 - kTopButton, 250, kTopButton);

    // The tray slides in from beyond the right edge; it starts out of sight.
    wp::Object* tray = UiBuild::Child(scalerObject, "_rectButton");
    PlaceRight(tray, 410, scaler->_extendSizeDelta.x, scaler->_extendSizeDelta.y);
    // The pivot is the tray's right edge, so at x 250 a tray 163 wide starts 87 past the parent's
    // edge.
    tray->GetTransform().anchoredPosition.x = ScalerButton::kHiddenX;
    tray->GetTransform().sizeDelta = scaler->_defaultSizeDelta;
    // Drawn at 163 x 500, the same as _extendSizeDelta, so the picture is not stretched when the
    // tray is open; change the two together.
    RoundedBox box { 163, 500, 40, UiBuild::Hex(0xffffff, 0.9f), UiBuild::Hex(0xece4ff, 0.9f), UiBuild::Hex(0x7e57c2), 5, 0 };
    tray->AddComponent<wp::Image>()->SetTexture(box.Render());
    scaler->_rectButton = tray;
    // Open, the tray is tall enough for every icon; it is shrunk back when the panel is reset.
    scaler->Own(scaler->onShow.AddListener([tray, size = scaler->_extendSizeDelta] { tray->GetTransform().sizeDelta = size; }));

    wp::Object* container = UiBuild::Child(tray, "_container");
    auto& c = container->GetTransform();
    // Anchored to the tray's top centre, so the items keep their place below the top edge when the
    // tray changes height.
    c.anchorMin = c.anchorMax = { 0.5f, 1 };
    c.pivot = { 0.5f, 1 };
    c.anchoredPosition = { 0, -kTrayPadding };
    c.sizeDelta = { kItem, 3 * kItem + 2 * kItemGap };
    panel->_container = container;
    panel->_itemTemplate = wp::Template("_itemTemplate", [](wp::Object* parent) {
        wp::Object* item = BuildItem(parent);
        // Items stack downwards in the order they are made.
        int index = static_cast<int>(parent->Children().size()) - 1;
        // BuildItem has already added the new item to the parent, hence the minus one: the second
        // item gets index 1 and y 156, the third y 312. Another kind of child in the container
        // would shift them.
        UiBuild::PlaceTopLeft(item, 0, static_cast<float>(index) * (kItem + kItemGap), kItem, kItem);
        return item;
    });
    return panel;
}

// The round record button (size x size at x, y of its parent): off and on icons, the progress
// ring around them and the timer text under them.
RecordButton* BuildRecordButton(wp::Object* parent, float x, float y, float size)
{
    wp::Object* root = UiBuild::Child(parent, "_recordButton");
    UiBuild::PlaceTopLeft(root, x, y, size, size);
    // A clear face takes the touches; the icons and the ring are drawn over it.
    auto* face = UiBuild::AddFill(root, UiBuild::Hex(0xffffff, 0.001f));
    auto* button = root->AddComponent<wp::Button>();
    button->SetTargetGraphic(face);

    wp::Object* ringBack = UiBuild::Child(root, "Ring");
    ringBack->AddComponent<wp::Image>()->SetTexture(RoundedBox::Texture(static_cast<int>(size), static_cast<int>(size), size / 2, 0xffffff,
        0xffffff, 0, 0, 0, 0.35f));
    UiBuild::ClickThrough(ringBack);
    wp::Object* ring = UiBuild::Child(root, "_recordLimitImage");
    auto* fill = ring->AddComponent<wp::Image>();
    fill->SetTexture(RoundedBox::Texture(static_cast<int>(size), static_cast<int>(size), size / 2, 0xff4d5e, 0xe0303f));
    fill->SetType(wp::ImageType::Filled);
    fill->SetFillMethod(wp::FillMethod::Radial360);
    fill->SetFillOrigin(2); // from the top
    fill->SetFillClockwise(true);
    // Empty until the countdown sets a fraction: 0.25 covers a quarter turn clockwise from the
    // top.
    fill->SetFillAmount(0);
    UiBuild::ClickThrough(ring);

    // For a size of 180 the inset is 18, so the icons are 144 wide and a band of 18 is left around
    // them for the ring.
    const float inset = size * 0.1f;
    wp::Object* off = UiBuild::Child(root, "_recordOffImageGo");
    UiBuild::PlaceTopLeft(off, inset, inset, size - 2 * inset, size - 2 * inset);
    UiBuild::AddImage(off, "btn_record");
    UiBuild::ClickThrough(off);
    wp::Object* on = UiBuild::Child(root, "_recordOnImageGo");
    UiBuild::PlaceTopLeft(on, inset, inset, size - 2 * inset, size - 2 * inset);
    UiBuild::AddImage(on, "btn_record_stop");
    UiBuild::ClickThrough(on);

    wp::Object* timer = UiBuild::Child(root, "_timerText");
    // The box is 60 wider than the button on each side, so it stays centred under it: for a size
    // of 180 it runs from -60 to 240.
    UiBuild::PlaceTopLeft(timer, -60, size + 6, size + 120, 70);
    auto* text = UiBuild::AddText(timer, "", 48, UiBuild::Hex(0xffffff));
    UiBuild::ClickThrough(timer);

    // Added after the button, which Awake looks up on this same object when _button is not set
    // yet.
    auto* record = root->AddComponent<RecordButton>();
    record->_button = button;
    record->_recordOnImageGo = on;
    record->_recordOffImageGo = off;
    record->_recordLimitImage = fill;
    record->_timerText = text;
    on->SetActive(false);
    return record;
}

} // namespace

void ScreenARView::Register(wp::Runtime& runtime)
{
    wp::ViewTemplates::Of(runtime).Register(kPath, [](wp::Object* parent) { return Build(parent); });
}

wp::Object* ScreenARView::Build(wp::Object* parent)
{
    wp::Object* root = UiBuild::ViewRoot(parent, "ScreenAR");
    auto* screen = root->AddComponent<ScreenAR>();

    screen->_backButton = RoundButton(root, "_backButton", "btn_back", 40, 70, kTopButton);
    screen->_albumButton = RoundButton(root, "_albumButton", "btn_album", 1080 - 40 - kTopButton, 70, kTopButton);

    wp::Object* stick = UiBuild::Child(root, "_joyStick");
    UiBuild::PlaceTopLeft(stick, 50, 1380, 320, 320);
    UiBuild::AddImage(stick, "joystick_base");
    screen->_joyStick = stick->AddComponent<wp::Joystick>();
    wp::Object* knob = UiBuild::Child(stick, "Handle");
    auto& k = knob->GetTransform();
    k.anchorMin = k.anchorMax = { 0.5f, 0.5f };
    k.sizeDelta = { 150, 150 };
    UiBuild::AddImage(knob, "joystick_knob");
    UiBuild::ClickThrough(knob);
    screen->_joyStick->SetHandle(knob);
    screen->_joyStick->SetHandleRange(0.6f);

    // Dance covers x 680 to 850 and attack 870 to 1040, keeping the right margin of 40; the
    // joystick ends at 370, which leaves room for the record button at 440 to 620.
    screen->_danceButton = RoundButton(root, "_danceButton", "btn_dance", 680, 1470, 170);
    screen->_attackButton = RoundButton(root, "_attackButton", "btn_attack", 870, 1470, 170);
    // Between the joystick and the dance button, its timer under it above the banner strip.
    screen->_recordButton = BuildRecordButton(root, 440, 1460, 180);
    screen->_characterPanel = BuildPanel(root);
    return root;
}
