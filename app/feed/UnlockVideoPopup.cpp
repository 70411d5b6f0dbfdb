/*
 * Builds the dialog shown for a locked video and turns its three buttons into a plain close or one
 * of two actions supplied by the caller. Build creates the object tree and fills the popup's
 * references, and OnInit then binds whichever buttons are set. The caller supplies the record and
 * the two callbacks separately. The callbacks last for one showing, because hiding empties both
 * events, so they must be set again each time the popup is shown.
 */
#include "app/feed/UnlockVideoPopup.h"

#include "app/feed/ZezIzaUIItem.h"
#include "app/shell/PopupLayout.h"
#include "app/shell/RoundedBox.h"
#include "app/shell/ClickFeedback.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/Text.h"
#include "engine/ui/ViewTemplates.h"

namespace {

constexpr wp::Color kWatchColor { 0.30f, 0.72f, 0.35f, 1 };

// Renders the panel picture at the size asked for, so the 60-unit corners and the 10-unit outline
// are drawn without scaling. Fractions of a unit are cut off by the casts.
std::shared_ptr<wp::GeneratedTexture> RoundedPanel(float w, float h)
{
    RoundedBox box;
    box.width = static_cast<int>(w);
    box.height = static_cast<int>(h);
    box.radius = 60;
    box.top = { 1, 1, 1, 1 };
    box.bottom = { 0.95f, 0.93f, 0.99f, 1 };
    box.outline = PopupLayout::Accent;
    box.outlineWidth = 10;
    box.shade = 14;
    return box.Render();
}

} // namespace

void UnlockVideoPopup::SetVideoData(const ZezIzaVideoConfigItem& record)
{
    if (auto* thumb = _imgThumbnail.Get())
        thumb->SetSprite(record.Thumbnail);
    // The feed uses record.Name as its download key, so the label shows the DisplayName form
    // instead of the raw value.
    if (auto* name = _txtVideoName.Get())
        name->SetText(ZezIzaUIItem::DisplayName(record.Name));
}

void UnlockVideoPopup::SetCallback(std::function<void()> skipCallback, std::function<void()> watchAdsCallback)
{
    _skipAction.RemoveAllListeners();
    _adsAction.RemoveAllListeners();
    // Calling an empty std::function throws, so an empty one is not added and Invoke then finds no
    // listener.
    if (skipCallback)
        _skipConnection = _skipAction.AddListener(std::move(skipCallback));
    if (watchAdsCallback)
        _adsConnection = _adsAction.AddListener(std::move(watchAdsCallback));
}

void UnlockVideoPopup::OnInit(UIManager* uiManager)
{
    AnimatedPopup::OnInit(uiManager);
    auto bind = [this](wp::Button* button, void (UnlockVideoPopup::*handler)()) {
        if (!button)
            return;
        // Clearing first keeps one handler per button even if OnInit runs again; otherwise one
        // press would run the action twice.
        button->onClick.RemoveAllListeners();
        Own(button->onClick.AddListener([this, handler] { (this->*handler)(); }));
    };
    bind(_btnClose.Get(), &UnlockVideoPopup::ClickClose);
    bind(_btnSkip.Get(), &UnlockVideoPopup::ClickSkip);
    bind(_btnWatchAds.Get(), &UnlockVideoPopup::ClickWatchAds);
}

void UnlockVideoPopup::OnHide()
{
    AnimatedPopup::OnHide();
    _skipAction.RemoveAllListeners();
    _adsAction.RemoveAllListeners();
}

void UnlockVideoPopup::ClickClose()
{
    ClickFeedback::Play();
    OnHide();
}

void UnlockVideoPopup::ClickSkip()
{
    ClickFeedback::Play();
    // Must run before OnHide, which empties the event; in the other order the skip would do
    // nothing.
    _skipAction.Invoke();
    OnHide();
}

void UnlockVideoPopup::ClickWatchAds()
{
    ClickFeedback::Play();
    // No ad is requested here: the event runs whatever the caller supplied, which for the feed is
    // UnlockAndPlayVideo. As with skip, it has to come before OnHide.
    _adsAction.Invoke();
    OnHide();
}

void UnlockVideoPopup::Register(wp::Runtime& runtime)
{
    wp::ViewTemplates::Of(runtime).Register("Prefabs/UnlockVideoPopup", [](wp::Object* parent) { return Build(parent); });
}

wp::Object* UnlockVideoPopup::Build(wp::Object* parent)
{
    using L = PopupLayout;
    // Without a parent there is no object to take the runtime from, so the current one is used.
    wp::Runtime& rt = parent ? parent->GetRuntime() : wp::Runtime::Current();
    wp::Object* root = rt.CreateObject("UnlockVideoPopup", parent);
    root->GetTransform().StretchToParent();
    root->AddComponent<wp::CanvasGroup>();
    auto* popup = root->AddComponent<UnlockVideoPopup>();
    L::Shade(rt, root);

    constexpr float W = 860, H = 1240;
    wp::Image* panel = L::Panel(rt, root, "_panel", { W, H });
    // Drawn at its size: the square panel picture would stretch its corners at this height.
    panel->SetSprite("");
    panel->SetTexture(RoundedPanel(W, H));
    wp::Object* p = panel->GetObject();
    popup->_panel = p;
    L::Label(rt, p, "Title", { 60, 50, W - 120, 110 }, "unlock_video_title", 60, wp::TextAnchor::MiddleCenter, L::Ink,
        true, true);

    // The video's first picture in its frame, with the lock over it.
    constexpr float TW = 360, TH = 640;
    // The frame starts at (240, 180) and the picture at (250, 190), and the frame is 20 larger
    // each way, which leaves an even border of 10.
    wp::Object* frame = L::Element(rt, p, "Frame", { (W - TW) / 2 - 10, 180, TW + 20, TH + 20 });
    frame->AddComponent<wp::Image>()->SetColor(L::Accent);
    wp::Object* thumb = L::Element(rt, p, "_imgThumbnail", { (W - TW) / 2, 190, TW, TH });
    auto* image = thumb->AddComponent<wp::Image>();
    image->SetRaycastTarget(false);
    popup->_imgThumbnail = image;
    // Centred on the picture: 355 + 75 = 430 across and 435 + 75 = 510 down, the middle of a 360 x
    // 640 picture placed at (250, 190).
    wp::Object* lock = L::Element(rt, p, "Lock", { (W - 150) / 2, 190 + (TH - 150) / 2, 150, 150 });
    auto* lockImage = lock->AddComponent<wp::Image>();
    lockImage->SetSprite("icon_lock");
    lockImage->SetPreserveAspect(true);
    lockImage->SetRaycastTarget(false);
    popup->_txtVideoName = L::Label(rt, p, "_txtVideoName", { 40, 840, W - 80, 80 }, "", 48,
        wp::TextAnchor::MiddleCenter, L::Ink, false, true);

    popup->_btnWatchAds = L::CaptionButton(rt, p, "_btnWatchAds", { 80, 940, W - 160, 130 }, kWatchColor,
        "unlock_video_watch", 46);
    popup->_btnSkip = L::CaptionButton(rt, p, "_btnSkip", { (W - 400) / 2, 1090, 400, 110 }, L::Muted,
        "unlock_video_skip", 46);
    // Spans 750 to 878 on a panel 860 wide and starts at -18, so it overhangs the top right corner
    // by 18 both ways.
    popup->_btnClose = L::IconButton(rt, p, "_btnClose", { W - 110, -18, 128, 128 }, "btn_close");
    return root;
}
