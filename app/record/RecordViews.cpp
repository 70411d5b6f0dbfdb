/*
 * Builds the object trees of the save popup, the album and the clip viewer, and registers a
 * builder for each as a view template. A builder makes a root under the given parent, adds the
 * view's component while its fields are still empty, then fills those fields as it makes the
 * parts, and returns the root. No listener is attached here: RecordShowerScreen, for one, does
 * that in OnInit from the fields filled here, and skips those left unset. Positions are in units
 * of a 1080 x 1920 canvas.
 */
#include "app/record/RecordViews.h"

#include "app/feed/PlayVideoButton.h"
#include "app/record/AlbumRecordScreen.h"
#include "app/record/RecordPopup.h"
#include "app/record/RecordShowerScreen.h"
#include "app/record/RecordVideoItem.h"
#include "app/shell/PopupLayout.h"
#include "app/shell/RoundedBox.h"
#include "app/shell/UiBuild.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/ui/ViewTemplates.h"

void RecordViews::Register(wp::Runtime& runtime)
{
    auto& templates = wp::ViewTemplates::Of(runtime);
    // The paths are lookup keys: a change here has to be made wherever the view is asked for as
    // well.
    templates.Register("Prefabs/RecordPopup", [](wp::Object* parent) { return BuildRecordPopup(parent); });
    templates.Register("Prefabs/AlbumRecordScreen", [](wp::Object* parent) { return BuildAlbumRecordScreen(parent); });
    templates.Register("Prefabs/RecordShowerScreen", [](wp::Object* parent) { return BuildRecordShowerScreen(parent); });
}

wp::Object* RecordViews::BuildRecordPopup(wp::Object* parent)
{
    wp::Object* root = UiBuild::ViewRoot(parent, "RecordPopup");
    wp::Runtime& rt = root->GetRuntime();
    auto* popup = root->AddComponent<RecordPopup>();
    PopupLayout::Shade(rt, root);
    // The panel sits above the MREC, which the ad service shows in its custom place (lower half).
    wp::Object* panel = PopupLayout::Element(rt, root, "Panel", { 90, 300, 900, 640 });
    // The panel is centred across the canvas (90 + 900 + 90 = 1080) and ends at 300 + 640 = 940,
    // just above the middle at 960. The texture is made at the panel's own size.
    panel->AddComponent<wp::Image>()->SetTexture(RoundedBox::Texture(900, 640, 56, 0xffffff, 0xf3eefc, 0xd9cff0, 6, 12));
    PopupLayout::Label(rt, panel, "Title", { 60, 50, 780, 100 }, "record_save_title", 60, wp::TextAnchor::MiddleCenter,
        PopupLayout::Ink, true, true);

    wp::Object* field = PopupLayout::Element(rt, panel, "_inputField", { 70, 200, 760, 150 });
    field->AddComponent<wp::Image>()->SetTexture(RoundedBox::Texture(760, 150, 36, 0xf6f2ff, 0xece4fb, 0xb9a6e6, 5));
    auto* input = field->AddComponent<wp::InputField>();
    input->SetCharacterLimit(60);
    // Text and hint share one rectangle, so the typed name starts where the hint stood; 36 is kept
    // free on both sides (36 + 688 + 36 = 760).
    auto* text = PopupLayout::Label(rt, field, "Text", { 36, 0, 688, 150 }, "", 52, wp::TextAnchor::MiddleLeft,
        PopupLayout::Ink, false);
    auto* hint = PopupLayout::Label(rt, field, "Placeholder", { 36, 0, 688, 150 }, "record_name_hint", 48,
        wp::TextAnchor::MiddleLeft, PopupLayout::Muted, true);
    input->SetTextComponent(text);
    input->SetPlaceholder(hint);
    popup->_inputField = input;

    // This button is captioned as delete, not as a plain cancel. It spans 70 to 430 and the next
    // one 470 to 830, which leaves 40 between them and 70 to each edge of the panel.
    popup->_cancelButton = PopupLayout::CaptionButton(rt, panel, "_cancelButton", { 70, 430, 360, 140 },
        { 0.93f, 0.36f, 0.42f, 1 }, "record_delete");
    popup->_saveButton = PopupLayout::CaptionButton(rt, panel, "_saveButton", { 470, 430, 360, 140 },
        PopupLayout::Accent, "record_keep");
    return root;
}

wp::Object* RecordViews::BuildAlbumRecordScreen(wp::Object* parent)
{
    wp::Object* root = UiBuild::ViewRoot(parent, "AlbumRecordScreen");
    auto* screen = root->AddComponent<AlbumRecordScreen>();
    // The order of creation is the order of layers: the background comes first and the saved note
    // last, so that the note lies over the list.
    UiBuild::AddImage(UiBuild::Child(root, "Background"), "bg_home", false);

    wp::Object* bar = UiBuild::TopBar(root, "album_title");
    screen->_backButton = UiBuild::IconButton(bar, "_backButton", "btn_back", 30, 30, 120);
    // 930 + 120 = 1050 keeps the same 30 from the right edge as the back button has from the left.
    screen->_settingButton = UiBuild::IconButton(bar, "_settingButton", "btn_settings", 930, 30, 120);

    // The list ends above the collapsible MREC's strip at the bottom.
    wp::Object* view = UiBuild::Child(root, "Scroll");
    // The width matches the 1000 of a RecordVideoItem card, with 40 on either side; the list ends
    // at 200 + 1340 = 1540.
    UiBuild::PlaceTopLeft(view, 40, 200, 1000, 1340);
    screen->_content = UiBuild::AddScrollList(view, "_content", { .spacing = 24, .padding = { 0, 0, 10, 30 } }).content;
    // No row is made here. The screen gets a template that builds a RecordVideoItem under the
    // parent it is given, so each clip can have a row of its own.
    screen->_recordVideoItemTemplate = wp::Template("_recordVideoItemTemplate",
        [](wp::Object* parent) { return RecordVideoItem::Build(parent->GetRuntime(), parent); });

    wp::Object* empty = UiBuild::Child(root, "_emptyNote");
    UiBuild::PlaceTopLeft(empty, 120, 560, 840, 300);
    empty->AddComponent<wp::Image>()->SetTexture(RoundedBox::Texture(840, 300, 48, 0xffffff, 0xf3eefc, 0xd9cff0, 4, 10, 0.92f));
    UiBuild::AddLocalizedLabel(empty, "Text", 50, 30, 740, 240, "album_empty", 48, 30, UiBuild::Hex(0x3a2a5c));
    // The note covers 560 to 860 of the list's area, so touches are let through to what lies
    // beneath.
    UiBuild::ClickThrough(empty);
    screen->_emptyNote = empty;

    // The saved-to-gallery note, over everything; in the way of a touch only while it offers to
    // show the copy.
    wp::Object* note = UiBuild::Child(root, "_notiPanel");
    UiBuild::PlaceTopLeft(note, 110, 820, 860, 200);
    note->AddComponent<wp::Image>()->SetTexture(RoundedBox::Texture(860, 200, 100, 0x57c46a, 0x2e9e3e, 0xffffff, 6, 10));
    // One group governs touches for the whole note, icon, text and button together; the screen is
    // therefore given the group and not the object.
    auto* noteGroup = UiBuild::AddGroup(note);
    noteGroup->SetBlocksRaycasts(false);
    noteGroup->SetInteractable(false);
    wp::Object* check = UiBuild::Child(note, "Check");
    UiBuild::PlaceTopLeft(check, 40, 40, 120, 120);
    UiBuild::AddImage(check, "icon_check");
    // The text ends at 180 + 410 = 590, short of the button at 600, so showing the button never
    // covers it.
    UiBuild::AddLocalizedLabel(note, "Text", 180, 20, 410, 160, "album_saved", 52, 32, UiBuild::Hex(0xffffff));
    wp::Object* show = UiBuild::Child(note, "_showButton");
    UiBuild::PlaceTopLeft(show, 600, 45, 220, 110);
    screen->_showButton = UiBuild::AddCaptionButton(show, RoundedBox::Texture(220, 110, 55, 0xffffff, 0xe8f5ea, 0x2e9e3e, 4, 6),
        "album_show", 44, 30, UiBuild::Tint::Background, UiBuild::Hex(0x2e9e3e));
    // The button starts inactive and the group starts without touches: both have to be switched on
    // before the copy can be opened from here.
    show->SetActive(false);
    screen->_notiPanel = noteGroup;
    return root;
}

wp::Object* RecordViews::BuildRecordShowerScreen(wp::Object* parent)
{
    wp::Object* root = UiBuild::ViewRoot(parent, "RecordShowerScreen");
    auto* screen = root->AddComponent<RecordShowerScreen>();
    UiBuild::AddFill(UiBuild::Child(root, "Backdrop"), UiBuild::Hex(0x140c26));

    // Recorded clips are 9:16 like the reference canvas: the picture fills the screen.
    wp::Object* picture = UiBuild::Child(root, "_previewImage");
    auto* preview = picture->AddComponent<wp::RawImage>();
    // Stays transparent until RecordShowerScreen::OnPrepared sets the clip's texture and makes it
    // opaque; the backdrop shows meanwhile.
    preview->SetColor({ 1, 1, 1, 0 });
    screen->_previewImage = preview;
    // Player and picture sit on one object, but OnPrepared is what passes the player's texture to
    // the picture.
    screen->_videoPlayer = picture->AddComponent<wp::VideoPlayer>();

    wp::Object* bar = UiBuild::Child(root, "TopBar");
    // Made after the picture, so the back button and the name stay visible over the clip.
    UiBuild::PlaceTopLeft(bar, 0, 0, 1080, 180);
    bar->AddComponent<wp::Image>()->SetTexture(RoundedBox::Texture(1080, 180, 0, 0x140c26, 0x140c26, 0, 0, 0, 0.55f));
    screen->_backButton = UiBuild::IconButton(bar, "_backButton", "btn_back", 30, 30, 120);
    // 180 + 720 + 180 = 1080 centres the name and keeps it clear of the back button, which ends at
    // 150.
    screen->_videoNameText = UiBuild::AddLabel(bar, "_videoNameText", 180, 30, 720, 120, "", 56, 32,
        UiBuild::Hex(0xffffff));

    auto* toggle = PlayVideoButton::Build(root, "_playVideoButton");
    // The middle of the canvas for a 200 square: (1080 - 200) / 2 = 440 and (1920 - 200) / 2 =
    // 860.
    UiBuild::PlaceTopLeft(toggle->GetObject(), 440, 860, 200, 200);
    // Built without a player; OnPrepared gives it one when the clip is ready.
    screen->_playVideoButton = toggle;
    return root;
}
