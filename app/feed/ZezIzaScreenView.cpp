/*
 * Lays out the feed as two sibling subtrees, the list and the player, and hands their parts to the
 * ZezIzaScreen component on the root. The list starts active and the player inactive, the state
 * ZezIzaScreen expects before it begins to switch them. Register makes this view and the two
 * unlock popups available by path.
 */
#include "app/feed/ZezIzaScreenView.h"

#include "app/feed/UnlockVideoPopup.h"
#include "app/feed/UnlockZezIzaPopup.h"
#include "app/feed/ZezIzaScreen.h"
#include "app/feed/ZezIzaUIItem.h"
#include "app/shell/RoundedBox.h"
#include "app/shell/UiBuild.h"
#include "app/video/VideoPlayContent.h"
#include "app/video/VideoPlayContentView.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/ViewTemplates.h"

namespace {

constexpr float kBarHeight = 180;
// The list ends above the banner strip (from y = 1770 on the reference canvas).
constexpr float kListBottom = 1760;

} // namespace

void ZezIzaScreenView::Register(wp::Runtime& runtime)
{
    wp::ViewTemplates::Of(runtime).Register(kPath, [](wp::Object* parent) { return Build(parent); });
    // The feed opens UnlockVideoPopup itself, so registering the popups here lets one call cover
    // what it needs.
    UnlockVideoPopup::Register(runtime);
    UnlockZezIzaPopup::Register(runtime);
}

wp::Object* ZezIzaScreenView::Build(wp::Object* parent)
{
    wp::Object* root = UiBuild::ViewRoot(parent, "ZezIzaScreen");
    wp::Runtime& runtime = root->GetRuntime();
    auto* screen = root->AddComponent<ZezIzaScreen>();

    // ---- the list
    wp::Object* main = UiBuild::Child(root, "_goMainContent");
    screen->_goMainContent = main;
    UiBuild::AddImage(UiBuild::Child(main, "Background"), "bg_home", false);

    wp::Object* view = UiBuild::Child(main, "_scrollList");
    // The list starts right under the bar and is 1760 - 180 = 1580 high.
    UiBuild::PlaceTopLeft(view, 0, kBarHeight, 1080, kListBottom - kBarHeight);
    // The screen places the cells itself, in three columns.
    UiBuild::ScrollList list = UiBuild::AddScrollView(view, "Content");
    screen->_scrollList = list.scroll;
    wp::Object* content = list.content;

    // The template keeps the function that builds a cell. The one built here goes into the scroll
    // content, because ZezIzaScreen finds the list by asking this cell for its parent and puts its
    // clones beside it.
    screen->_cellTemplate = wp::Template(
        "_cellItem", [](wp::Object* p) { return ZezIzaUIItem::Build(p->GetRuntime(), p); });
    wp::Object* cell = screen->_cellTemplate.Build(runtime, content);
    screen->_cellItem = cell->GetComponent<ZezIzaUIItem>();
    cell->SetActive(false);
    // Three columns of 300 with even margins.
    screen->_columns = 3;
    // Together these fill the width of 1080: 45 + 3 * 300 + 2 * 45 + 45. With the screen's default
    // padding of 30 the right margin would be 60, twice the left one.
    screen->_cellGapX = 45;
    screen->_listPadding = 45;

    wp::Object* bar = UiBuild::TopBar(main, "feed_title");
    screen->_btnBack = UiBuild::IconButton(bar, "_btnBack", "btn_back", 30, 30, 120);
    screen->_btnSetting = UiBuild::IconButton(bar, "_btnSetting", "btn_settings", 930, 30, 120);

    // ---- the player
    wp::Object* sub = UiBuild::Child(root, "_goSubContent");
    screen->_goSubContent = sub;
    wp::Object* player = VideoPlayContentView::Build(sub);
    screen->_subContentController = VideoPlayContentView::VideoPlayContentOf(player);

    // Over the (cleared) picture, under the controls: a server-only video still on its way.
    wp::Object* waiting = UiBuild::Child(player, "_goWaitingDownload");
    // Index 1 makes the notice the player's second child, which sets its place in the drawing
    // order; left as the last child it would cover the controls.
    waiting->SetSiblingIndex(1);
    // Margins of 90 on both sides centre the 900-wide notice on a width of 1080.
    UiBuild::PlaceTopLeft(waiting, 90, 760, 900, 400);
    waiting->AddComponent<wp::Image>()->SetTexture(
        RoundedBox::Texture(900, 400, 48, 0x2b2140, 0x1a1030, 0x9b6ee0, 6, 0, 0.92f));
    UiBuild::ClickThrough(waiting);
    UiBuild::AddLocalizedLabel(waiting, "Title", 40, 40, 820, 100, "feed_not_downloaded", 60, 40,
        UiBuild::Hex(0xffffff));
    UiBuild::AddLocalizedLabel(waiting, "Message", 50, 150, 800, 200, "feed_waiting_download", 42, 28,
        UiBuild::Hex(0xe3dcf2), wp::TextAnchor::MiddleCenter, wp::FontStyle::Normal);
    // Starts hidden; ShowSubContent turns it on for a video that is not available, and
    // ShowMainContent or OnDownloaded turns it off.
    waiting->SetActive(false);
    screen->_goWaitingDownload = waiting;
    // IsShowingPlayer reads this object's active flag, so it has to start off for the feed to open
    // on the list.
    sub->SetActive(false);
    return root;
}
