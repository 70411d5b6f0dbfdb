/*
 * Builds the object trees of house ads in code. Small helpers create an anchored or stretched
 * element and put a panel, label or button on it; BuildFullScreen and BuildBox compose these into
 * a whole ad. The builders attach no handlers: they return the buttons, and for a full-screen ad
 * the countdown, for the caller to connect. Full-screen ads use fixed canvas units, while boxes
 * derive nearly all their measures from the given size. Labels take no touches, so these land on
 * the backgrounds and button panels.
 */
#include "app/ads/HouseAdViews.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

using wp::Color;
using wp::Object;
using wp::Vec2;

const Color kWhite { 1, 1, 1, 1 };
const Color kInk { 0.1f, 0.1f, 0.14f, 1 };

// An element anchored at a point of its parent (anchor 0..1, y up), pivot at its centre.
Object* Element(wp::Runtime& rt, Object* parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size)
{
    Object* o = rt.CreateObject(name, parent);
    auto& t = o->GetTransform();
    // Both anchors share one point, so sizeDelta is the element's own size, and the offset runs
    // from that point to the element's centre.
    t.anchorMin = anchor;
    t.anchorMax = anchor;
    t.pivot = { 0.5f, 0.5f };
    t.anchoredPosition = offset;
    t.sizeDelta = size;
    return o;
}

Object* Stretched(wp::Runtime& rt, Object* parent, const std::string& name)
{
    Object* o = rt.CreateObject(name, parent);
    o->GetTransform().StretchToParent();
    return o;
}

// Not touchable unless asked, so decoration does not take touches meant for what lies beneath it.
wp::Image* Panel(Object* o, Color color, bool touchable = false)
{
    auto* image = o->AddComponent<wp::Image>();
    image->SetColor(color);
    image->SetRaycastTarget(touchable);
    return image;
}

wp::Text* Label(Object* o, const std::string& text, int size, Color color, wp::TextAnchor align,
    wp::FontStyle style = wp::FontStyle::Normal)
{
    auto* label = o->AddComponent<wp::Text>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetColor(color);
    label->SetAlignment(align);
    label->SetFontStyle(style);
    label->SetRaycastTarget(false);
    return label;
}

// The first character of the headline, or "?" when there is none. Bytes of the form 10xxxxxx
// continue a UTF-8 character: "É" is C3 89, so n grows to 2 and both bytes are kept. Cutting after
// one byte would leave invalid text.
std::string Initial(const HouseAdCreative& c)
{
    if (c.headline.empty())
        return "?";
    // Keep a whole UTF-8 sequence.
    size_t n = 1;
    while (n < c.headline.size() && (static_cast<unsigned char>(c.headline[n]) & 0xC0) == 0x80)
        ++n;
    return c.headline.substr(0, n);
}

// The advertiser's mark: a picture of the content when the creative names one, else its
// initial on the accent colour.
void Logo(wp::Runtime& rt, Object* parent, const HouseAdCreative& c, Vec2 anchor, Vec2 offset, float side)
{
    Object* logo = Element(rt, parent, "Logo", anchor, offset, { side, side });
    if (c.picture.empty()) {
        Panel(logo, c.accent);
        // The letter scales with the mark: a side of 420 gives font size 231.
        Label(Stretched(rt, logo, "Initial"), Initial(c), static_cast<int>(side * 0.55f), kInk,
            wp::TextAnchor::MiddleCenter, wp::FontStyle::Bold);
        return;
    }
    auto* picture = Panel(Stretched(rt, logo, "Picture"), kWhite);
    picture->SetSprite(c.picture);
    // Fits a picture that is not square into the square mark without stretching it.
    picture->SetPreserveAspect(true);
}

wp::Button* CtaButton(wp::Runtime& rt, Object* parent, const HouseAdCreative& c, Vec2 anchor, Vec2 offset, Vec2 size,
    int fontSize)
{
    Object* cta = Element(rt, parent, "Cta", anchor, offset, size);
    // This panel is the button's touch target. The label on top takes no touches, so an
    // untouchable panel would leave the button nothing to be hit on.
    Panel(cta, c.accent, true);
    Label(Stretched(rt, cta, "Label"), c.cta, fontSize, kInk, wp::TextAnchor::MiddleCenter, wp::FontStyle::Bold);
    return cta->AddComponent<wp::Button>();
}

void Badge(wp::Runtime& rt, Object* parent, const HouseAdCreative& c, Vec2 anchor, Vec2 offset, Vec2 size, int fontSize)
{
    Object* badge = Element(rt, parent, "AdBadge", anchor, offset, size);
    Panel(badge, c.accent);
    Label(Stretched(rt, badge, "Label"), "Ad", fontSize, kInk, wp::TextAnchor::MiddleCenter, wp::FontStyle::Bold);
}

} // namespace

Object* HouseAdViews::BuildCanvas(wp::Runtime& runtime, const std::string& name, int sortingOrder)
{
    // The root has no parent and is kept across scene loads, so it stays until someone destroys
    // it.
    Object* root = runtime.CreateObject(name);
    runtime.DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<wp::Canvas>();
    canvas->SetRenderMode(wp::CanvasRenderMode::Overlay);
    canvas->SetSortingOrder(sortingOrder);
    return root;
}

HouseAdViews::FullScreen HouseAdViews::BuildFullScreen(wp::Runtime& rt, const std::string& name,
    const HouseAdCreative& c, bool rewarded)
{
    FullScreen view;
    view.root = BuildCanvas(rt, name, FullScreenSortingOrder);
    // The background takes every touch, so nothing of the app behind the ad can be tapped.
    Panel(Stretched(rt, view.root, "Background"), c.background, true);

    // Offsets point to centres: this badge is 110 by 64 at (90, -70), so it starts 35 from the
    // left edge and 38 below the top.
    Badge(rt, view.root, c, { 0, 1 }, { 90, -70 }, { 110, 64 }, 40);
    Object* countdown = Element(rt, view.root, "Countdown", { 0.5f, 1 }, { 0, -70 }, { 600, 80 });
    view.countdown = Label(countdown, "", 40, kWhite, wp::TextAnchor::MiddleCenter);

    // Offsets from the screen's centre, y up. The mark covers 210 to 630, the headline -50 to 170,
    // the body -260 to -60 and the advertiser -350 to -290. When a size changes, check these spans
    // so that the rows stay apart.
    Logo(rt, view.root, c, { 0.5f, 0.5f }, { 0, 420 }, 420);
    Label(Element(rt, view.root, "Headline", { 0.5f, 0.5f }, { 0, 60 }, { 960, 220 }), c.headline, 76, kWhite,
        wp::TextAnchor::MiddleCenter, wp::FontStyle::Bold);
    Label(Element(rt, view.root, "Body", { 0.5f, 0.5f }, { 0, -160 }, { 900, 200 }), c.body, 46, kWhite,
        wp::TextAnchor::UpperCenter);
    Label(Element(rt, view.root, "Advertiser", { 0.5f, 0.5f }, { 0, -320 }, { 900, 60 }), c.advertiser, 36, kWhite,
        wp::TextAnchor::MiddleCenter, wp::FontStyle::Italic);
    view.cta = CtaButton(rt, view.root, c, { 0.5f, 0 }, { 0, 360 }, { 680, 160 }, 60);
    // Covers 170 to 230 above the bottom edge, below the button, which covers 280 to 440.
    if (rewarded)
        Label(Element(rt, view.root, "RewardNote", { 0.5f, 0 }, { 0, 200 }, { 900, 60 }),
            "Watch to the end to get your reward", 36, kWhite, wp::TextAnchor::MiddleCenter);

    Object* close = Element(rt, view.root, "Close", { 1, 1 }, { -90, -90 }, { 120, 120 });
    Panel(close, { 0, 0, 0, 0.55f }, true);
    Label(Stretched(rt, close, "Label"), "X", 64, kWhite, wp::TextAnchor::MiddleCenter, wp::FontStyle::Bold);
    view.close = close->AddComponent<wp::Button>();
    // Starts hidden; whoever runs the ad has to activate it, as HouseAdPlayback does for its close
    // button after closeAfterSeconds.
    close->SetActive(false);
    return view;
}

HouseAdViews::Box HouseAdViews::BuildBox(wp::Runtime& rt, Object* parent, const std::string& name,
    const HouseAdCreative& c, BoxLayout layout, Vec2 size)
{
    Box box;
    box.root = rt.CreateObject(name, parent);
    // Puts the box at its parent's top-left corner. A caller can move it later with Place, but the
    // children below are laid out for this size and do not follow a new one.
    Place(*box.root, { 0, 0, size.x, size.y });
    Panel(box.root, c.background, true);
    // The whole box is a button as well, separate from the call-to-action button inside it.
    box.body = box.root->AddComponent<wp::Button>();
    if (layout == BoxLayout::Strip) {
        float h = size.y;
        // The fixed 40 keeps the mark clear of the badge, which is 44 wide. In a strip of 1080 by
        // 160 the mark covers 56 to 184 across, the headline 216 to 756 and the button about 842
        // to 1058.
        Logo(rt, box.root, c, { 0, 0.5f }, { h * 0.5f + 40, 0 }, h * 0.8f);
        Label(Element(rt, box.root, "Headline", { 0.5f, 0.5f }, { -size.x * 0.05f, 0 }, { size.x * 0.5f, h * 0.8f }),
            c.headline, static_cast<int>(h * 0.32f), kWhite, wp::TextAnchor::MiddleLeft, wp::FontStyle::Bold);
        box.cta = CtaButton(rt, box.root, c, { 1, 0.5f }, { -size.x * 0.12f, 0 }, { size.x * 0.2f, h * 0.6f },
            static_cast<int>(h * 0.24f));
        // The offset is half the size, so the badge sits flush in the corner.
        Badge(rt, box.root, c, { 0, 1 }, { 22, -14 }, { 44, 28 }, 18);
    } else {
        // Rows from the top, in shares of the height: mark, headline (two lines), body, button.
        float w = size.x, h = size.y;
        Badge(rt, box.root, c, { 0, 1 }, { w * 0.05f, -h * 0.035f }, { w * 0.09f, h * 0.06f }, static_cast<int>(h * 0.037f));
        // For a height of 500, measured down from the top, the mark covers 27.5 to 157.5, the
        // headline 167.5 to 262.5, the body 265 to 355 and the button 375 to 455.
        Logo(rt, box.root, c, { 0.5f, 1 }, { 0, -h * 0.185f }, h * 0.26f);
        Label(Element(rt, box.root, "Headline", { 0.5f, 1 }, { 0, -h * 0.43f }, { w * 0.9f, h * 0.19f }), c.headline,
            static_cast<int>(h * 0.064f), kWhite, wp::TextAnchor::MiddleCenter, wp::FontStyle::Bold);
        Label(Element(rt, box.root, "Body", { 0.5f, 1 }, { 0, -h * 0.62f }, { w * 0.9f, h * 0.18f }), c.body,
            static_cast<int>(h * 0.048f), kWhite, wp::TextAnchor::UpperCenter);
        box.cta = CtaButton(rt, box.root, c, { 0.5f, 1 }, { 0, -h * 0.83f }, { w * 0.6f, h * 0.16f },
            static_cast<int>(h * 0.06f));
    }
    return box;
}

// Takes a rectangle whose y runs down from the parent's top edge: (20, 30, 200, 100) gives the
// position (20, -30). Anchors and pivot are overwritten, so it works however the element was
// anchored before.
void HouseAdViews::Place(Object& element, wp::Rect r)
{
    auto& t = element.GetTransform();
    // Top-left anchor and pivot: the anchored position is the corner (y up, so negated).
    t.anchorMin = { 0, 1 };
    t.anchorMax = { 0, 1 };
    t.pivot = { 0, 1 };
    t.anchoredPosition = { r.x, -r.y };
    t.sizeDelta = { r.w, r.h };
}
