/*
 * Assembles the loading canvas in code and returns raw pointers to the parts needed later. Only
 * the canvas, the text and the fill are handed back; the backdrop, logo and bar frame are left to
 * the object hierarchy.
 */
#include "app/home/LoadingScreenView.h"

#include "app/shell/UiBuild.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

LoadingScreenWidgets LoadingScreenView::Build(wp::Runtime& runtime, wp::Object* parent)
{
    LoadingScreenWidgets widgets;
    wp::Object* canvas = runtime.CreateObject("LoadingCanvas", parent);
    canvas->AddComponent<wp::Canvas>();
    widgets.canvas = canvas;

    UiBuild::AddImage(UiBuild::Child(canvas, "Background"), "bg_loading", false);

    wp::Object* logo = UiBuild::Child(canvas, "Logo");
    UiBuild::PlaceTopCentre(logo, 0, 300, 900, 224);
    UiBuild::AddImage(logo, "logo");

    // The bar keeps the pictures' 600×48 aspect (scaled by 1.5) so their rounded ends stay round.
    wp::Object* bar = UiBuild::Child(canvas, "LoadingBar");
    UiBuild::PlaceBottomCentre(bar, 0, 236, 900, 72);
    UiBuild::AddImage(bar, "loading_bar_bg", false);

    wp::Object* fill = UiBuild::Child(bar, "_loadingFillImage");
    auto* fillImage = UiBuild::AddImage(fill, "loading_bar_fill", false);
    fillImage->SetType(wp::ImageType::Filled);
    fillImage->SetFillMethod(wp::FillMethod::Horizontal);
    fillImage->SetFillOrigin(static_cast<int>(wp::OriginHorizontal::Left));
    // The fill tween in LoadingControl reads the current amount as its start, so zero here makes
    // the bar run from empty to 1.
    fillImage->SetFillAmount(0);
    widgets.loadingFillImage = fillImage;

    wp::Object* text = UiBuild::Child(canvas, "_loadingText");
    UiBuild::PlaceBottomCentre(text, 0, 120, 900, 90);
    // This text stands until the counter reaches 1: LoadingControl's setter ignores 0, which
    // _counter already holds.
    widgets.loadingText = UiBuild::AddText(text, "Loading 0%", 56, UiBuild::Hex(0xffffff));
    return widgets;
}
