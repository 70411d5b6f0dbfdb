/*
 * Builds the object trees of the native ad views in code: a row with an icon and a button, a big
 * card with two picture frames, and a full-screen view around such a card. BuildRow and BuildBig
 * each make two siblings over the same area, a pale skeleton named "load" and the hidden view with
 * the real fields, from one set of measures so that they line up. The callers supply the root
 * object, then add the matching loader and hand it the view and, for a big card, the frames. This
 * code keeps no state; the finished tree holds everything.
 */
#include "app/ads/NativeAdsViews.h"

#include "app/ads/NativeAds.h"
#include "app/ads/NativeAdsBig.h"
#include "app/ads/NativeAdsLoadOnce.h"
#include "app/ads/NativeBanner.h"
#include "app/ads/NativeMREC.h"
#include "app/ads/NativeFullScreenItem.h"
#include "app/shell/RoundedBox.h"
#include "app/shell/UiBuild.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace {

using wp::Object;

constexpr unsigned kInk = 0x2b2140;
constexpr unsigned kMuted = 0x6d6287;
// Passed as both the top and the bottom colour of a pill, so skeleton shapes come out flat.
constexpr unsigned kSkeleton = 0xe4ddf2;

// Positions count from the parent's top-left corner, which lets a card's inner layout start at 0
// wherever the card itself stands.
Object* Box(Object* parent, const std::string& name, float x, float y, float w, float h)
{
    Object* o = UiBuild::Child(parent, name);
    UiBuild::PlaceTopLeft(o, x, y, w, h);
    return o;
}

// The texture is generated for whole pixels, so fractions of w and h are cut off. The image
// ignores touches, as it is only a background.
void Card(Object* o, float w, float h, float radius)
{
    auto* image = o->AddComponent<wp::Image>();
    image->SetTexture(RoundedBox::Texture(static_cast<int>(w), static_cast<int>(h), radius, 0xffffff, 0xf6f2ff, 0xd9cff0, 4, 10));
    image->SetRaycastTarget(false);
}

// The radius is half the height, which rounds the short ends fully; a square pill, such as the
// icon's skeleton, becomes a circle. Touches are off here, so a caller that makes a button of the
// pill has to turn them on again.
void Pill(Object* o, float w, float h, unsigned top, unsigned bottom)
{
    auto* image = o->AddComponent<wp::Image>();
    image->SetTexture(RoundedBox::Texture(static_cast<int>(w), static_cast<int>(h), h / 2, top, bottom));
    image->SetRaycastTarget(false);
}

// Returned as an Image so that the caller can store it in a view field for the loader to fill.
wp::Image* Picture(Object* o)
{
    auto* image = UiBuild::AddImage(o, "");
    image->SetRaycastTarget(false);
    return image;
}

// The "Ad" mark every native ad carries next to its advertiser.
void AdBadge(Object* parent, float x, float y, float w, float h, bool skeleton = false)
{
    Object* badge = Box(parent, "AdBadge", x, y, w, h);
    Pill(badge, w, h, skeleton ? kSkeleton : 0xffb300, skeleton ? kSkeleton : 0xf57c00);
    // The skeleton badge keeps the shape but has no text, since no ad is there to be marked yet.
    if (!skeleton)
        UiBuild::AddLocalizedText(UiBuild::Child(badge, "Label"), "ad_label", static_cast<int>(h * 0.62f), UiBuild::Hex(0xffffff));
}

// A call-to-action button: the pill, and the text over all of it (the text is what the ad
// registers, so a touch anywhere on the pill counts).
wp::Text* CtaButton(Object* parent, float x, float y, float w, float h, int fontSize)
{
    Object* pill = Box(parent, "CtaButton", x, y, w, h);
    Pill(pill, w, h, 0x8e6ad8, 0x5e35b1);
    wp::Text* text = UiBuild::AddText(UiBuild::Child(pill, "cta"), "", fontSize, UiBuild::Hex(0xffffff));
    // The size handed to FitText is two thirds of the normal one in whole numbers, but at least
    // 18: 38 gives 25, while 24 would give 16 and is raised to 18.
    UiBuild::FitText(text, std::max(18, fontSize * 2 / 3));
    return text;
}

void Bar(Object* parent, const std::string& name, float x, float y, float w, float h)
{
    Pill(Box(parent, name, x, y, w, h), w, h, kSkeleton, kSkeleton);
}

// The view object: hidden (alpha 0, click-through) until the loader shows an ad in it.
NativeAds* AddView(Object* parent)
{
    Object* o = UiBuild::Child(parent, "itemNativeAds");
    auto* group = o->AddComponent<wp::CanvasGroup>();
    group->SetAlpha(0);
    group->SetBlocksRaycasts(false);
    group->SetInteractable(false);
    // Callers get the component and reach the object through GetObject to add the fields as its
    // children.
    return o->AddComponent<NativeAds>();
}

// A sibling of the view rather than its child, so the view's alpha of 0 does not hide the skeleton
// as well.
Object* Placeholder(Object* parent)
{
    Object* load = UiBuild::Child(parent, "load");
    return load;
}

} // namespace

Object* NativeAdsViews::BuildListSlot(Object* parent, const std::string& name, float width, float height)
{
    Object* slot = UiBuild::Child(parent, name);
    UiBuild::PlaceTopLeft(slot, 0, 0, width, height);
    // The preferred size repeats the placed size because a layout group arranges its children by
    // their LayoutElement.
    auto* size = slot->AddComponent<wp::LayoutElement>();
    size->SetPreferredWidth(width);
    size->SetPreferredHeight(height);
    NativeAds* view = BuildRow(slot, width, height);
    // The loader sits on the slot, above both the view and the skeleton, and gets its view here,
    // before the first frame on which it asks for an ad.
    auto* loader = slot->AddComponent<NativeAdsLoadOnce>();
    loader->itemNativeAds = view;
    return slot;
}

Object* NativeAdsViews::BuildBanner(Object* parent, const std::string& name)
{
    Object* root = UiBuild::Child(parent, name);
    UiBuild::PlaceTopLeft(root, 0, 0, BannerWidth, BannerHeight);
    NativeAds* view = BuildRow(root, BannerWidth, BannerHeight);
    auto* loader = root->AddComponent<NativeBanner>();
    loader->itemNativeAds = view;
    return root;
}

Object* NativeAdsViews::BuildMrec(Object* parent, const std::string& name)
{
    Object* root = UiBuild::Child(parent, name);
    UiBuild::PlaceTopLeft(root, 0, 0, MrecWidth, MrecHeight);
    // The same card as BuildBigCard makes, but with a NativeMREC loader, which needs both frames
    // and the vertical picture besides the view.
    BigParts parts = BuildBig(root, MrecWidth, MrecHeight);
    auto* loader = root->AddComponent<NativeMREC>();
    loader->itemNativeAds = parts.view;
    loader->_horizontalMask = parts.horizontal;
    loader->_verticalMask = parts.vertical;
    loader->_verticalBigImage = parts.verticalImage;
    return root;
}

// Derives every main measure from k, the height relative to RowHeight, while the width only
// stretches the texts. The view's bigImage stays unset, as a row has no main picture. For the 1080
// × 170 banner k is about 0.787, which gives pad 19, icon 170 - 38 = 132 and textX 19 + 132 + 22 =
// 173.
NativeAds* NativeAdsViews::BuildRow(Object* slot, float width, float height)
{
    const float w = width, h = height, k = height / RowHeight;

    // Icon on the left, the texts beside it, the button on the right; k scales the row's height.
    const float pad = std::round(24 * k), icon = h - 2 * pad, textX = pad + icon + std::round(28 * k);
    const float ctaW = std::round(210 * k), ctaH = std::round(88 * k);
    // The button is placed from the right edge and the texts take what is left between it and the
    // icon. In the banner ctaW is 165, so ctaX = 1080 - 19 - 165 - 8 = 888 and textW = 888 - 173 -
    // 20 = 695; a narrow slot therefore shrinks the texts, not the button.
    const float ctaX = w - pad - ctaW - 8, textW = ctaX - textX - 20;
    const float headY = std::round(34 * k), headH = std::round(74 * k);
    const float badgeX = textX, badgeY = std::round(122 * k), badgeW = std::round(64 * k), badgeH = std::round(42 * k);
    const float advX = textX + badgeW + 16, advY = std::round(116 * k), advH = std::round(54 * k);
    const int headFont = static_cast<int>(46 * k), advFont = static_cast<int>(34 * k);

    // The skeleton uses the same measures as the real fields below, so a change to one has to be
    // made in both or the row jumps when the ad appears.
    Object* load = Placeholder(slot);
    Card(UiBuild::Child(load, "Card"), w, h, 48 * k);
    Bar(load, "Icon", pad, pad, icon, icon);
    Bar(load, "Headline", textX, headY + std::round(18 * k), textW * 0.8f, std::round(44 * k));
    AdBadge(load, badgeX, badgeY, badgeW, badgeH, true);
    Bar(load, "Advertiser", advX, advY + std::round(10 * k), textW * 0.45f, std::round(34 * k));
    Bar(load, "Cta", ctaX, (h - ctaH) / 2, ctaW, ctaH);

    NativeAds* view = AddView(slot);
    Object* root = view->GetObject();
    Card(UiBuild::Child(root, "Card"), w, h, 48 * k);
    view->bigIcon = Picture(Box(root, "bigIcon", pad, pad, icon, icon));
    wp::Text* headline = UiBuild::AddText(Box(root, "headline", textX, headY, textW, headH), "", headFont, UiBuild::Hex(kInk),
        wp::TextAnchor::MiddleLeft);
    UiBuild::FitText(headline, headFont * 2 / 3);
    view->headline = headline;
    AdBadge(root, badgeX, badgeY, badgeW, badgeH);
    // The width gives up the badge and its gap of 16, so the advertiser ends at the same right
    // edge as the headline, textX + textW.
    wp::Text* advertiser = UiBuild::AddText(Box(root, "adverties", advX, advY, textW - badgeW - 16, advH), "", advFont,
        UiBuild::Hex(kMuted), wp::TextAnchor::MiddleLeft, wp::FontStyle::Normal);
    UiBuild::FitText(advertiser, advFont * 2 / 3);
    view->adverties = advertiser;
    view->cta = CtaButton(root, ctaX, (h - ctaH) / 2, ctaW, ctaH, static_cast<int>(38 * k));
    // This logo is not scaled by k. It ends 48 from the top, and in the banner the button starts
    // at (170 - 69) / 2 = 50.5, so a larger logo or a lower row would make them overlap.
    view->smallIconChoice = Picture(Box(root, "smallIconChoice", w - 52, 12, 36, 36));
    // Gives the view its skeleton, which it could not find among its own children.
    view->load = load;
    return view;
}

// Expects root to be placed at this same width and height already; it only fills it and adds the
// loader to it.
void NativeAdsViews::BuildBigCard(Object* root, float width, float height)
{
    BigParts parts = BuildBig(root, width, height);
    auto* loader = root->AddComponent<NativeAdsBig>();
    loader->itemNativeAds = parts.view;
    loader->_horizontalMask = parts.horizontal;
    loader->_verticalMask = parts.vertical;
    loader->_verticalBigImage = parts.verticalImage;
}

// Anchors the header to the top and the button to the bottom, and gives the picture the height
// between them. For the 900 × 750 MREC: pad 30, icon min(120, 135) = 120, button height 105 at y
// 615, picture area 840 × 405 from y 180.
NativeAdsViews::BigParts NativeAdsViews::BuildBig(Object* root, float w, float h)
{
    const float pad = std::round(w * 0.033f);
    // Bounded by both dimensions, so neither a tall narrow card nor a low wide one gets an
    // oversized icon.
    const float icon = std::round(std::min(h * 0.16f, w * 0.15f));
    const float textX = pad + icon + 26;
    const float ctaH = std::round(std::min(h * 0.14f, 128.f));
    const float ctaY = h - pad - ctaH;
    // The picture height is h less four pads, the icon and the button: 750 - 120 - 120 - 105 =
    // 405. The card must be tall enough for this to stay positive.
    const float imageTop = pad + icon + pad, imageH = ctaY - pad - imageTop, imageW = w - 2 * pad;
    const float side = std::min(imageW, imageH);
    const float badgeH = std::round(icon * 0.34f), badgeW = std::round(icon * 0.52f);
    const float badgeY = pad + icon * 0.6f;
    // The 48 keeps the headline clear of the logo in the corner: the logo starts 36 before the
    // right pad, so a gap of 12 remains.
    const float textW = w - textX - pad - 48;
    // The horizontal frame has a wide picture's proportions (1.91 : 1) where there is room.
    const float wideH = std::min(imageH, std::round(imageW / 1.91f));

    Object* load = Placeholder(root);
    Card(UiBuild::Child(load, "Card"), w, h, 48);
    Bar(load, "Icon", pad, pad, icon, icon);
    Bar(load, "Headline", textX, pad + 10, textW * 0.75f, icon * 0.3f);
    AdBadge(load, textX, badgeY, badgeW, badgeH, true);
    Bar(load, "Advertiser", textX + badgeW + 16, badgeY + 4, textW * 0.4f, badgeH - 8);
    // Covers the whole picture area, since the frame that will be used is not known until an ad
    // has loaded.
    Object* picture = Box(load, "Image", pad, imageTop, imageW, imageH);
    Pill(picture, imageW, imageH, kSkeleton, kSkeleton);
    UiBuild::AddLocalizedText(UiBuild::Child(picture, "Label"), "ad_loading", static_cast<int>(icon * 0.3f), UiBuild::Hex(kMuted),
        wp::TextAnchor::MiddleCenter, wp::FontStyle::Normal);
    Bar(load, "Cta", pad, ctaY, imageW, ctaH);

    NativeAds* view = AddView(root);
    Object* card = view->GetObject();
    Card(UiBuild::Child(card, "Card"), w, h, 48);
    view->bigIcon = Picture(Box(card, "bigIcon", pad, pad, icon, icon));
    wp::Text* headline = UiBuild::AddText(Box(card, "headline", textX, pad - 4, textW, icon * 0.56f), "",
        static_cast<int>(icon * 0.36f), UiBuild::Hex(kInk), wp::TextAnchor::MiddleLeft);
    UiBuild::FitText(headline, static_cast<int>(icon * 0.24f));
    view->headline = headline;
    AdBadge(card, textX, badgeY, badgeW, badgeH);
    wp::Text* advertiser = UiBuild::AddText(Box(card, "adverties", textX + badgeW + 16, badgeY - 4, textW - badgeW - 16, badgeH + 8),
        "", static_cast<int>(icon * 0.26f), UiBuild::Hex(kMuted), wp::TextAnchor::MiddleLeft, wp::FontStyle::Normal);
    UiBuild::FitText(advertiser, static_cast<int>(icon * 0.18f));
    view->adverties = advertiser;
    view->smallIconChoice = Picture(Box(card, "smallIconChoice", w - pad - 36, 14, 36, 36));

    // Centred vertically in the picture area. In the 980 × 900 card that area is 916 × 502 and
    // wideH is 480, so the frame starts 11 below its top; in the MREC wideH is limited to the full
    // 405.
    Object* horizontal = Box(card, "_horizontalMask", pad, imageTop + (imageH - wideH) / 2, imageW, wideH);
    UiBuild::AddFill(horizontal, UiBuild::Hex(0xf3eefc))->SetRaycastTarget(false);
    view->bigImage = Picture(UiBuild::Child(horizontal, "bigImage"));
    // A square of the area's shorter side, centred both ways. In the MREC it is 405 wide and
    // starts at x 30 + (840 - 405) / 2 = 247.5.
    Object* vertical = Box(card, "_verticalMask", pad + (imageW - side) / 2, imageTop + (imageH - side) / 2, side, side);
    UiBuild::AddFill(vertical, UiBuild::Hex(0xf3eefc))->SetRaycastTarget(false);
    wp::Image* verticalImage = Picture(UiBuild::Child(vertical, "_verticalBigImage"));
    // Neither frame shows until the ad's picture picks one.
    horizontal->SetActive(false);
    vertical->SetActive(false);

    view->cta = CtaButton(card, pad, ctaY, imageW, ctaH, static_cast<int>(ctaH * 0.42f));
    view->load = load;
    // The order must follow the fields of BigParts, vertical before horizontal: both are plain
    // Object pointers, so the compiler would accept them swapped.
    return { view, vertical, horizontal, verticalImage };
}

Object* NativeAdsViews::BuildFullScreenItem(Object* parent)
{
    Object* root = UiBuild::Child(parent, NativeFullScreenItem::ObjectName);
    // Added before the buttons exist so that its two button fields can be filled as each one is
    // made.
    auto* item = root->AddComponent<NativeFullScreenItem>();
    // The backdrop takes every touch: nothing of the app behind the view can be tapped.
    UiBuild::AddFill(UiBuild::Child(root, "Backdrop"), UiBuild::Hex(0x140c26, 0.94f))->SetRaycastTarget(true);

    // Laid out as the native rows are: header, the picture under it at an ad picture's usual wide
    // proportions, the button right below, with no bands between (a square picture gets a
    // smaller frame); close buttons above and below the card.
    const float cardW = 980, cardH = 900, cardY = 430;
    // The card is centred across the 1080 canvas (50 + 980 + 50) and ends at y 1330. The upper
    // button ends at 390, 40 above the card, and the lower one starts at 1420, 90 below it.
    Object* card = Box(root, "NativeCard", 50, cardY, cardW, cardH);
    BuildBigCard(card, cardW, cardH);

    Object* close = Box(root, "_closeBtn", 944, cardY - 150, 110, 110);
    item->_closeBtn = UiBuild::AddButton(close, "btn_close");

    Object* later = Box(root, "_closeBtnTimeout", 315, cardY + cardH + 90, 450, 120);
    Pill(later, 450, 120, 0xffffff, 0xe9e2f7);
    // Pill has turned touches off; this image is the button's touch area, so they are needed here.
    later->GetComponent<wp::Image>()->SetRaycastTarget(true);
    UiBuild::FitText(UiBuild::AddLocalizedText(UiBuild::Child(later, "Label"), "continue", 50, UiBuild::Hex(kInk)), 30);
    item->_closeBtnTimeout = later->AddComponent<wp::Button>();
    // Hidden from the start: they come a few seconds after the view opens.
    close->SetActive(false);
    later->SetActive(false);
    return root;
}
