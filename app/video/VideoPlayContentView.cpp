#include "app/video/VideoPlayContentView.h"

#include "app/shell/AdClearance.h"
#include "app/shell/UiBuild.h"
#include "app/video/VideoController.h"
#include "app/video/VideoPlayContent.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ViewTemplates.h"

namespace {

// Controls along the bottom edge, between the centred MREC (it ends at y 1536) and the banner
// (from y 1770): previous, play/pause (one place), next. A larger ad over them lifts them
// (AdClearance).
constexpr float kControl = 170;
constexpr float kControlBottom = 210;
constexpr float kControlGap = 110;

} // namespace

void VideoPlayContentView::Register(wp::Runtime& runtime)
{
    wp::ViewTemplates::Of(runtime).Register(kPath, [](wp::Object* parent) { return Build(parent); });
}

VideoPlayContent* VideoPlayContentView::VideoPlayContentOf(wp::Object* root)
{
    return root ? root->GetComponent<VideoPlayContent>() : nullptr;
}

wp::Object* VideoPlayContentView::Build(wp::Object* parent)
{
    wp::Object* root = UiBuild::ViewRoot(parent, "VideoPlayContent");
    UiBuild::AddFill(root, UiBuild::Hex(0x000000));

    // The clips are portrait 9:16 like the reference canvas; other shapes are letterboxed.
    wp::Object* picture = UiBuild::Child(root, "_videoImage");
    auto* fitter = picture->AddComponent<wp::AspectRatioFitter>();
    fitter->SetMode(wp::AspectMode::FitInParent);
    fitter->SetAspectRatio(9.f / 16.f);
    auto* rawImage = picture->AddComponent<wp::RawImage>();
    UiBuild::ClickThrough(picture);

    auto* player = root->AddComponent<wp::VideoPlayer>();
    auto* content = root->AddComponent<VideoPlayContent>();
    auto* controller = root->AddComponent<VideoController>();
    controller->_videoPlayer = player;
    rawImage->SetTexture(player->Texture());
    content->_videoController = controller;

    // A touch anywhere that is not a control shows the controls.
    wp::Object* showUI = UiBuild::Child(root, "_btnShowUI");
    UiBuild::AddFill(showUI, UiBuild::Hex(0x000000, 0));
    content->_btnShowUI = showUI->AddComponent<wp::Button>();

    auto control = [&](const char* name, const char* sprite, float x, float y, float size) {
        wp::Object* o = UiBuild::Child(root, name);
        UiBuild::PlaceTopLeft(o, x, y, size, size);
        wp::Button* button = UiBuild::AddButton(o, sprite);
        content->_uiImageList.push_back(o->GetComponent<wp::Image>());
        content->_uiButtonList.push_back(button);
        return button;
    };
    const float rowY = 1920 - kControlBottom - kControl;
    const float middleX = (1080 - kControl) / 2;
    content->_btnBack = control("_btnBack", "btn_back", 40, 60, 130);
    content->_btnPrev = control("_btnPrev", "btn_prev", middleX - kControl - kControlGap, rowY, kControl);
    content->_btnPause = control("_btnPause", "btn_pause", middleX, rowY, kControl);
    content->_btnPlay = control("_btnPlay", "btn_play", middleX, rowY, kControl);
    content->_btnNext = control("_btnNext", "btn_next", middleX + kControl + kControlGap, rowY, kControl);
    content->_btnPlay->GetObject()->SetActive(false);
    // An MREC over the bottom of the player (the list's custom one, the collapsible one) would
    // take the taps meant for the controls: they rise above it together while it shows.
    root->AddComponent<AdClearance>()->_targets = { content->_btnPrev->GetObject(), content->_btnPause->GetObject(),
        content->_btnPlay->GetObject(), content->_btnNext->GetObject() };
    return root;
}
