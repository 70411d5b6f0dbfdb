/*
 * Builds two widget trees in code and registers them by path: the chat screen, with its list half
 * and its conversation half, and the incoming-chat notification. The builders create the objects
 * and write references to them into the fields of the component that drives them, which is how the
 * component reaches its widgets. Chat rows, ad slots and bubbles are handed over as templates and
 * cloned on demand. Blocks are placed by fixed numbers on a layout 1080 wide, so moving or
 * resizing one usually means adjusting its neighbours too.
 */
#include "app/chat/ChatScreenView.h"

#include "app/ads/MRECCollapClearance.h"
#include "app/ads/NativeAdsViews.h"
#include "app/chat/ChatBoxUIItem.h"
#include "app/chat/ChatNotificationPopup.h"
#include "app/chat/ChatPreviewUIItem.h"
#include "app/chat/ChatScreen.h"
#include "app/chat/SingleChatContent.h"
#include "app/shell/RoundedBox.h"
#include "app/shell/UiBuild.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RecycledList.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/ui/ViewTemplates.h"

namespace {

// A vertical scroll list of the chat views at a rectangle of its parent.
UiBuild::ScrollList ChatList(wp::Object* parent, const std::string& name, const std::string& contentName, float x,
    float y, float w, float h, float spacing)
{
    // The outer object takes the rectangle and clips the position; the rows live in the content
    // object that AddScrollList makes inside it. Callers keep what they need of the result: the
    // history takes scroll, fitter and content, the chat list the content alone.
    wp::Object* view = UiBuild::Child(parent, name);
    UiBuild::PlaceTopLeft(view, x, y, w, h);
    return UiBuild::AddScrollList(view, contentName, { .spacing = spacing, .padding = { 0, 0, 16, 24 } });
}

// Shared by the search field and the message field. The corner radius is half the height, which
// gives fully round ends: 59 for the message field's height of 118.
wp::InputField* TextField(wp::Object* parent, const std::string& name, float x, float y, float w, float h,
    const std::string& placeholderKey)
{
    wp::Object* o = UiBuild::Child(parent, name);
    UiBuild::PlaceTopLeft(o, x, y, w, h);
    auto* background = o->AddComponent<wp::Image>();
    background->SetTexture(RoundedBox::Texture(static_cast<int>(w), static_cast<int>(h), h / 2, 0xffffff, 0xf7f4fd, 0xcfc2ea, 4));
    auto* field = o->AddComponent<wp::InputField>();
    field->SetTargetGraphic(background);
    wp::Object* placeholder = UiBuild::Child(o, "Placeholder");
    // The hint and the typed text use the same rectangle, inset by 50 on both sides (a field 840
    // wide leaves 740), so the first typed letter appears where the hint began.
    UiBuild::PlaceTopLeft(placeholder, 50, 0, w - 100, h);
    field->SetPlaceholder(UiBuild::AddLocalizedText(placeholder, placeholderKey, 42, UiBuild::Hex(0x9a8db5),
        wp::TextAnchor::MiddleLeft, wp::FontStyle::Normal));
    // The labels lie over the field's background, so they let a tap through to it; otherwise they
    // could take the tap meant for the field.
    UiBuild::ClickThrough(placeholder);
    wp::Object* text = UiBuild::Child(o, "Text");
    UiBuild::PlaceTopLeft(text, 50, 0, w - 100, h);
    field->SetTextComponent(UiBuild::AddText(text, "", 42, UiBuild::Hex(0x2b2140), wp::TextAnchor::MiddleLeft,
        wp::FontStyle::Normal));
    UiBuild::ClickThrough(text);
    return field;
}

// Fills the reference fields of the given component. The caller must keep construction open while
// this runs, because the component's Awake connects the buttons and the text field from these very
// fields and skips the ones that are null.
void BuildConversation(wp::Object* sub, SingleChatContent* content)
{
    wp::Object* header = UiBuild::TopBar(sub, "");
    header->GetTransform().sizeDelta.y = 200;
    UiBuild::PlaceTopLeft(header, 0, 0, 1080, 200);
    header->GetComponent<wp::Image>()->SetTexture(RoundedBox::Texture(1080, 200, 0, 0x8c63d6, 0x7048bd));
    content->_btnBack = UiBuild::IconButton(header, "_btnBack", "btn_back", 24, 40, 120);
    content->_imgAvatar = UiBuild::AddPicture(header, "_imgAvatar", 164, 26, 148, 148, "avatar_woodknocker");
    content->_txtName = UiBuild::AddLabel(header, "_txtName", 336, 36, 520, 76, "", 54, 36, UiBuild::Hex(0xffffff),
        wp::TextAnchor::MiddleLeft);
    UiBuild::AddPicture(header, "Online", 336, 122, 34, 34, "dot_online");
    wp::Object* online = UiBuild::Child(header, "OnlineLabel");
    UiBuild::PlaceTopLeft(online, 380, 112, 400, 54);
    UiBuild::AddLocalizedText(online, "chat_online", 36, UiBuild::Hex(0xe9e0ff), wp::TextAnchor::MiddleLeft,
        wp::FontStyle::Normal);
    UiBuild::ClickThrough(online);
    // Both call buttons occupy the same spot. CheckCanCallOrNot shows one of them or neither, so
    // they do not cover each other once a conversation has been set.
    content->_btnCall = UiBuild::IconButton(header, "_btnCall", "btn_video_call", 906, 36, 140);
    content->_btnCallAds = UiBuild::IconButton(header, "_btnCallAds", "btn_video_call_ad", 906, 36, 140);

    // The three blocks are stacked from the top with small gaps: history 210 to 1220, suggestions
    // 1226 to 1596, input bar 1600 to 1766. A change to one height has to be carried through the y
    // of the blocks below.
    UiBuild::ScrollList history = ChatList(sub, "_historyScroll", "_chatContainer", 0, 210, 1080, 1010, 14);
    content->_historyScroll = history.scroll;
    content->_historyFilter = history.fitter;
    content->_chatContainer = history.content;
    // SingleChatContent::Take clones these when its pool has no free bubble: left for the
    // character's lines, right for the user's, middle for the suggestions.
    content->_leftChatBox = wp::Template("_leftChatBox", [](wp::Object* parent) {
        return ChatBoxUIItem::Build(parent->GetRuntime(), parent, ChatBoxUIItem::Kind::Left, "_leftChatBox");
    });
    content->_rightChatBox = wp::Template("_rightChatBox", [](wp::Object* parent) {
        return ChatBoxUIItem::Build(parent->GetRuntime(), parent, ChatBoxUIItem::Kind::Right, "_rightChatBox");
    });
    content->_middleChatBox = wp::Template("_middleChatBox", [](wp::Object* parent) {
        return ChatBoxUIItem::Build(parent->GetRuntime(), parent, ChatBoxUIItem::Kind::Middle, "_middleChatBox");
    });

    // Suggested lines, on a tinted shelf between the history and the text field.
    wp::Object* shelf = UiBuild::Child(sub, "Suggestions");
    UiBuild::PlaceTopLeft(shelf, 0, 1226, 1080, 370);
    shelf->AddComponent<wp::Image>()->SetTexture(RoundedBox::Texture(1080, 370, 0, 0xf1ebfc, 0xe7def9));
    UiBuild::ScrollList selection = ChatList(shelf, "_selectionScroll", "_selectionContainer", 0, 6, 1080, 358, 6);
    content->_selectionContainer = selection.content;
    content->_selectionFilter = selection.fitter;
    wp::Object* more = UiBuild::Child(shelf, "_btnMoreSuggestion");
    // Centred on the shelf: 290 + 500 + 290 is its width of 1080, and 120 + 130 + 120 its height
    // of 370.
    UiBuild::PlaceTopLeft(more, 290, 120, 500, 130);
    auto* moreButton = UiBuild::AddCaptionButton(more, RoundedBox::Texture(500, 130, 65, 0xffd54a, 0xf0b400, 0xffffff, 5, 8),
        "chat_more", 46, 30, UiBuild::Tint::Background, UiBuild::Hex(0x5a3b00));
    content->_btnMoreSuggestion = moreButton;
    // Hidden from the start, since it shares the shelf with the suggestions; it appears when the
    // last of them has been used up.
    more->SetActive(false);

    // The text field and the send button.
    wp::Object* bar = UiBuild::Child(sub, "InputBar");
    UiBuild::PlaceTopLeft(bar, 0, 1600, 1080, 166);
    bar->AddComponent<wp::Image>()->SetTexture(RoundedBox::Texture(1080, 166, 0, 0xffffff, 0xf8f5ff));
    content->_inputCustomChat = TextField(bar, "_inputCustomChat", 28, 24, 840, 118, "chat_type_message");
    content->_btnSendCustomChat = UiBuild::IconButton(bar, "_btnSendCustomChat", "btn_send", 896, 17, 132);

    // While the collapsible MREC is open over the bottom, the suggestions and the text field rise
    // above it together and the history ends above them, still showing its newest lines.
    auto* clearance = sub->AddComponent<MRECCollapClearance>();
    clearance->_targets = { shelf, bar };
    clearance->_shortened = { history.scroll->GetObject() };
}

} // namespace

void ChatScreenView::Register(wp::Runtime& runtime)
{
    // The lambdas capture nothing, so each use builds a fresh tree under the parent it is given.
    wp::ViewTemplates::Of(runtime).Register(kPath, [](wp::Object* parent) { return Build(parent); });
    wp::ViewTemplates::Of(runtime).Register(kNotificationPath, [](wp::Object* parent) { return BuildNotification(parent); });
}

wp::Object* ChatScreenView::Build(wp::Object* parent)
{
    wp::Object* root = UiBuild::ViewRoot(parent, "ChatScreen");
    wp::Runtime& rt = root->GetRuntime();
    UiBuild::AddImage(UiBuild::Child(root, "Background"), "bg_home", false);

    // The conversation is built first: its component wakes with its widgets in place.
    wp::Object* sub = UiBuild::Child(root, "_goSubContent");
    auto* subGroup = UiBuild::AddGroup(sub);
    UiBuild::AddFill(UiBuild::Child(sub, "Backdrop"), UiBuild::Hex(0xfbf9ff));
    // Holds back the component's Awake until EndConstruction. Adding the component without this
    // pair would let it wake with empty fields, and its buttons would stay unconnected.
    rt.BeginConstruction();
    auto* conversation = sub->AddComponent<SingleChatContent>();
    BuildConversation(sub, conversation);
    rt.EndConstruction();

    wp::Object* main = UiBuild::Child(root, "_goMainContent");
    auto* mainGroup = UiBuild::AddGroup(main);
    wp::Object* bar = UiBuild::TopBar(main, "chat_title");
    // Added outside the construction pair above, with its fields filled by the lines below, so
    // code of this component that runs during AddComponent must not count on them.
    auto* screen = root->AddComponent<ChatScreen>();
    screen->_btnBack = UiBuild::IconButton(bar, "_btnBack", "btn_back", 30, 30, 120);
    screen->_btnSetting = UiBuild::IconButton(bar, "_btnSetting", "btn_settings", 930, 30, 120);
    screen->_inputSearch = TextField(main, "_inputSearch", 40, 204, 1000, 116, "chat_search");
    // The list starts 20 below the search field (204 + 116 = 320) and ends at 1760. The recycling
    // component goes on the content object, the parent of the rows, not on the scroll view.
    screen->_listContainer = ChatList(main, "ChatList", "_listContainer", 40, 340, 1000, 1420, 22).content;
    screen->_listContainer->AddComponent<wp::RecycledList>();
    screen->_cellItem = wp::Template("_cellItem", [](wp::Object* parent) {
        return ChatPreviewUIItem::Build(parent->GetRuntime(), parent, "_cellItem");
    });
    // As wide as the list itself, 1000, so a slot fills the column between two rows.
    screen->_nativeItem = wp::Template("_nativeItem", [](wp::Object* parent) {
        return NativeAdsViews::BuildListSlot(parent, "_nativeItem", 1000, 180);
    });
    wp::Object* hand = UiBuild::Child(main, "_tfHandTutorial");
    // With both anchors on the centre, sizeDelta is the hand's real size and its anchored position
    // counts from the parent's centre. The hand lets taps through, so the row it points at can
    // still be pressed.
    hand->GetTransform().anchorMin = hand->GetTransform().anchorMax = { 0.5f, 0.5f };
    hand->GetTransform().sizeDelta = { 170, 170 };
    UiBuild::AddImage(hand, "hand_pointer");
    UiBuild::ClickThrough(hand);
    screen->_tfHandTutorial = hand;
    screen->_goMainContent = mainGroup;
    screen->_goSubContent = subGroup;
    screen->_singleChatContent = conversation;
    return root;
}

wp::Object* ChatScreenView::BuildNotification(wp::Object* parent)
{
    wp::Object* root = UiBuild::ViewRoot(parent, "ChatNotificationPopup");
    wp::Runtime& rt = root->GetRuntime();
    auto* popup = root->AddComponent<ChatNotificationPopup>();

    // Anchored at the top edge: y -15 is in view, 200 is above the screen.
    wp::Object* panel = rt.CreateObject("_chatRect", root);
    // The pivot is the panel's top edge, so at y -15 the panel covers 15 to 215 below the top of
    // the screen. At y 200 its bottom edge, 200 lower, just touches the top of the screen and
    // nothing shows; a taller panel would need a larger hidden y.
    wp::Transform& t = panel->GetTransform();
    t.anchorMin = { 0.5f, 1 };
    t.anchorMax = { 0.5f, 1 };
    t.pivot = { 0.5f, 1 };
    t.sizeDelta = { 1040, 200 };
    t.anchoredPosition = { 0, -15 };
    panel->AddComponent<wp::Image>()->SetTexture(RoundedBox::Texture(1040, 200, 50, 0xffffff, 0xf3eefc, 0x7e57c2, 5, 8));
    wp::Object* item = ChatPreviewUIItem::Build(rt, panel, "_chatReviewItem");
    item->GetTransform().anchoredPosition = { 0, 0 };
    popup->_chatReviewItem = item->GetComponent<ChatPreviewUIItem>();
    // The row is for display here: taps pass it by and go to the button that covers the panel.
    UiBuild::ClickThrough(item);
    wp::Object* click = UiBuild::Child(panel, "_clickButton");
    // Practically invisible, yet still a graphic that gives the button an area to be pressed; the
    // row beneath shows through.
    auto* face = UiBuild::AddFill(click, UiBuild::Hex(0xffffff, 0.001f));
    auto* button = click->AddComponent<wp::Button>();
    button->SetTargetGraphic(face);
    popup->_clickButton = button;
    popup->_chatRect = panel;
    return root;
}
