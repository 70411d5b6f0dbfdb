#include "app/feed/ZezIzaScreenView.h"

#include "app/feed/UnlockVideoPopup.h"
#include "app/feed/UnlockZezIzaPopup.h"
#include "app/feed/ZezIzaScreen.h"
#include "app/feed/ZezIzaUIItem.h"
#include "app/shell/RoundedBox.h"
#include "app/shell/UiBuild.h"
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

std::shared_ptr<wp::GeneratedTexture> Bar()
{
    RoundedBox box;
    box.width = 1080;
    box.height = static_cast<int>(kBarHeight);
    box.radius = 0;
    box.top = UiBuild::Hex(0x8c63d6);
    box.bottom = UiBuild::Hex(0x7048bd);
    return box.Render();
}

} // namespace

void ZezIzaScreenView::Register(wp::Runtime& runtime)
{
    wp::ViewTemplates::Of(runtime).Register(kPath, [](wp::Object* parent) { return Build(parent); });
    UnlockVideoPopup::Register(runtime);
    UnlockZezIzaPopup::Register(runtime);
}

wp::Object* ZezIzaScreenView::Build(wp::Object* parent)
{
    wp::Runtime& runtime = parent ? parent->GetRuntime() : wp::Runtime::Current();
    wp::Object* root = runtime.CreateObject("ZezIzaScreen", parent);
    UiBuild::Stretch(root);
    UiBuild::AddGroup(root);
    auto* screen = root->AddComponent<ZezIzaScreen>();

    // ---- the list
    wp::Object* main = UiBuild::Child(root, "_goMainContent");
    screen->_goMainContent = main;
    UiBuild::AddImage(UiBuild::Child(main, "Background"), "bg_home", false);

    wp::Object* view = UiBuild::Child(main, "_scrollList");
    UiBuild::PlaceTopLeft(view, 0, kBarHeight, 1080, kListBottom - kBarHeight);
    UiBuild::AddFill(view, UiBuild::Hex(0xffffff, 0.001f));
    view->AddComponent<wp::RectMask>();
    auto* scroll = view->AddComponent<wp::ScrollRect>();
    screen->_scrollList = scroll;
    wp::Object* content = runtime.CreateObject("Content", view);
    wp::Transform& t = content->GetTransform();
    t.anchorMin = { 0, 1 };
    t.anchorMax = { 1, 1 };
    t.pivot = { 0.5f, 1 };
    t.sizeDelta = { 0, 0 };
    scroll->SetContent(content);

    screen->_cellTemplate = wp::Template(
        "_cellItem", [](wp::Object* p) { return ZezIzaUIItem::Build(p->GetRuntime(), p); });
    wp::Object* cell = screen->_cellTemplate.Build(runtime, content);
    screen->_cellItem = cell->GetComponent<ZezIzaUIItem>();
    cell->SetActive(false);
    // Three columns of 300 with even margins.
    screen->_columns = 3;
    screen->_cellGapX = 45;
    screen->_listPadding = 45;

    wp::Object* bar = UiBuild::Child(main, "TopBar");
    UiBuild::PlaceTopLeft(bar, 0, 0, 1080, kBarHeight);
    bar->AddComponent<wp::Image>()->SetTexture(Bar());
    wp::Object* title = UiBuild::Child(bar, "Title");
    UiBuild::PlaceTopLeft(title, 180, 30, 720, 120);
    UiBuild::FitText(UiBuild::AddLocalizedText(title, "feed_title", 64, UiBuild::Hex(0xffffff)), 40);
    UiBuild::ClickThrough(title);
    wp::Object* back = UiBuild::Child(bar, "_btnBack");
    UiBuild::PlaceTopLeft(back, 30, 30, 120, 120);
    screen->_btnBack = UiBuild::AddButton(back, "btn_back");
    wp::Object* setting = UiBuild::Child(bar, "_btnSetting");
    UiBuild::PlaceTopLeft(setting, 930, 30, 120, 120);
    screen->_btnSetting = UiBuild::AddButton(setting, "btn_settings");

    // ---- the player
    wp::Object* sub = UiBuild::Child(root, "_goSubContent");
    screen->_goSubContent = sub;
    wp::Object* player = VideoPlayContentView::Build(sub);
    screen->_subContentController = VideoPlayContentView::VideoPlayContentOf(player);

    // Over the (cleared) picture, under the controls: a server-only video still on its way.
    wp::Object* waiting = UiBuild::Child(player, "_goWaitingDownload");
    waiting->SetSiblingIndex(1);
    UiBuild::PlaceTopLeft(waiting, 90, 760, 900, 400);
    RoundedBox box;
    box.width = 900;
    box.height = 400;
    box.radius = 48;
    box.top = UiBuild::Hex(0x2b2140, 0.92f);
    box.bottom = UiBuild::Hex(0x1a1030, 0.92f);
    box.outline = UiBuild::Hex(0x9b6ee0);
    box.outlineWidth = 6;
    waiting->AddComponent<wp::Image>()->SetTexture(box.Render());
    UiBuild::ClickThrough(waiting);
    wp::Object* heading = UiBuild::Child(waiting, "Title");
    UiBuild::PlaceTopLeft(heading, 40, 40, 820, 100);
    UiBuild::FitText(UiBuild::AddLocalizedText(heading, "feed_not_downloaded", 60, UiBuild::Hex(0xffffff)), 40);
    UiBuild::ClickThrough(heading);
    wp::Object* hint = UiBuild::Child(waiting, "Message");
    UiBuild::PlaceTopLeft(hint, 50, 150, 800, 200);
    UiBuild::FitText(UiBuild::AddLocalizedText(hint, "feed_waiting_download", 42, UiBuild::Hex(0xe3dcf2),
                         wp::TextAnchor::MiddleCenter, wp::FontStyle::Normal),
        28);
    UiBuild::ClickThrough(hint);
    waiting->SetActive(false);
    screen->_goWaitingDownload = waiting;
    sub->SetActive(false);
    return root;
}
