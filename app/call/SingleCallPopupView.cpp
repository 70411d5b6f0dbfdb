/*
 * Builds the object tree of the call popup and connects it to the SingleCallPopup component and
 * its three step components. Register stores Build as a template under kPath; Build creates the
 * root and then one full-screen group per step. Each builder fills its step's references and
 * finally stores the step in the popup, which skips steps it has no reference to. Objects created
 * later lie above earlier siblings, so the order of creation decides both what is drawn on top and
 * what receives a touch first.
 */
#include "app/call/SingleCallPopupView.h"

#include "app/ads/MRECCollapClearance.h"
#include "app/call/CallEndedStep.h"
#include "app/call/PhoneRingStep.h"
#include "app/call/SingleCallPopup.h"
#include "app/call/VideoCallStep.h"
#include "app/shell/RoundedBox.h"
#include "app/shell/UiBuild.h"
#include "app/video/VideoController.h"
#include "engine/core/Runtime.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "engine/ui/ViewTemplates.h"

#include <memory>
#include <string>

namespace {

constexpr unsigned kNight = 0x1a1030;

// A full-width shade from alpha `from` at the top to `to` at the bottom.
std::shared_ptr<wp::GeneratedTexture> Fade(float height, float from, float to)
{
    RoundedBox box;
    box.width = 1080;
    box.height = static_cast<int>(height);
    box.radius = 0;
    box.top = UiBuild::Hex(kNight, from);
    box.bottom = UiBuild::Hex(kNight, to);
    return box.Render();
}

// The group added here is the CanvasGroup that the builders fetch right afterwards for
// `_canvasGroup`, through which the video step shows and hides itself.
wp::Object* Step(wp::Object* parent, const std::string& name)
{
    wp::Object* step = UiBuild::Child(parent, name);
    UiBuild::AddGroup(step);
    return step;
}

// `text` is a text key when `localised` is true and the literal text otherwise. The width of 960
// leaves 60 on each side of the canvas.
wp::Text* Label(wp::Object* parent, const std::string& name, float y, float h, const std::string& text, int size,
    bool localised, unsigned colour = 0xffffff)
{
    wp::Object* label = UiBuild::Child(parent, name);
    UiBuild::PlaceTopCentre(label, 0, y, 960, h);
    wp::Text* t = localised ? UiBuild::AddLocalizedText(label, text, size, UiBuild::Hex(colour))
                            : UiBuild::AddText(label, text, size, UiBuild::Hex(colour));
    // Integer arithmetic, rounded down: size 86 gives 57 and size 46 gives 30.
    UiBuild::FitText(t, size * 2 / 3);
    return t;
}

// The caller's home behind everything, darkened where the texts sit.
wp::Image* Backdrop(wp::Object* step, float shadeTop, float shadeBottom)
{
    wp::Object* background = UiBuild::Child(step, "_imgBackground");
    wp::Image* image = UiBuild::AddImage(background, "", false);
    // Created after the background so that it lies over it, and click-through so that it takes no
    // touches.
    wp::Object* shade = UiBuild::Child(step, "Shade");
    shade->AddComponent<wp::Image>()->SetTexture(Fade(1920, shadeTop, shadeBottom));
    UiBuild::ClickThrough(shade);
    return image;
}

wp::Image* Avatar(wp::Object* step, float y, float size)
{
    wp::Object* avatar = UiBuild::Child(step, "_imgAvatar");
    UiBuild::PlaceTopCentre(avatar, 0, y, size, size);
    wp::Image* image = UiBuild::AddImage(avatar, "");
    UiBuild::ClickThrough(avatar);
    return image;
}

// The ringing phone: texts and picture above the centre MREC (y 585 … 1335), the two answer
// buttons below it, above the banner (from y 1770).
void BuildRingStep(wp::Object* root, SingleCallPopup* popup)
{
    wp::Object* object = Step(root, "_phoneRingStep");
    auto* step = object->AddComponent<PhoneRingStep>();
    step->_canvasGroup = object->GetComponent<wp::CanvasGroup>();
    step->_imgBackground = Backdrop(object, 0.72f, 0.35f);
    // The column has to end before the MREC at y 585: this line takes 64 to 134, the avatar 146 to
    // 446 and the name 452 to 562.
    Label(object, "Incoming", 64, 70, "call_incoming", 46, true, 0xfff3b0);
    step->_imgAvatar = Avatar(object, 146, 300);
    step->_txtName = Label(object, "_txtName", 452, 110, "", 86, false);

    auto answer = [object](const std::string& name, const std::string& sprite, const std::string& key, float x) {
        wp::Object* button = UiBuild::Child(object, name);
        auto& t = button->GetTransform();
        // Unlike the rest of the step, the buttons hang from the middle of the bottom edge, and
        // the centred pivot makes `x` and kButtonY the position of the button's centre. Opposite
        // signs of kButtonStartX then place the two symmetrically.
        t.anchorMin = t.anchorMax = { 0.5f, 0 };
        t.pivot = { 0.5f, 0.5f };
        t.sizeDelta = { 210, 210 };
        t.anchoredPosition = { x, PhoneRingStep::kButtonY };
        wp::Button* b = UiBuild::AddButton(button, sprite);
        // The label is 90 wider than the 210 button, so it starts 45 to the left to stay centred,
        // and 4 below the button's lower edge.
        UiBuild::AddLocalizedLabel(button, "Label", -45, 214, 300, 60, key, 44, 30, UiBuild::Hex(0xffffff));
        return b;
    };
    step->_btnDecline = answer("_btnDecline", "btn_call_decline", "call_decline", -PhoneRingStep::kButtonStartX);
    step->_btnAccept = answer("_btnAccept", "btn_call_accept", "call_accept", PhoneRingStep::kButtonStartX);
    popup->_phoneRingStep = step;
}

wp::Button* ControlButton(wp::Object* parent, const std::string& name, float x, VideoCallStep* step)
{
    wp::Object* button = UiBuild::Child(parent, name);
    UiBuild::PlaceTopLeft(button, x, 0, 170, 170);
    // The touch target; the pictures are its children, so they can swap and fade.
    auto* target = UiBuild::AddFill(button, { 1, 1, 1, 0 });
    // The fill and the button must sit on the same object: SetControlsClickable looks up the
    // Graphic there and turns its raycast off while the controls are hidden.
    auto* b = button->AddComponent<wp::Button>();
    b->SetTargetGraphic(target);
    // Only buttons in this list are switched off and on with the controls; one left out would
    // still react to touches while invisible.
    step->_uiButtonList.push_back(b);
    return b;
}

wp::Object* ControlIcon(wp::Object* button, const std::string& name, const std::string& sprite, VideoCallStep* step)
{
    wp::Object* icon = UiBuild::Child(button, name);
    // IEShowUI fades the images in this list, so a picture left out would stay on screen when the
    // others go.
    step->_uiImageList.push_back(UiBuild::AddImage(icon, sprite));
    // Hiding the controls disables raycasts on the button's fill alone. An icon that took touches
    // itself would keep blocking the area behind it.
    UiBuild::ClickThrough(icon);
    return icon;
}

// The call: the clip over the whole screen, the timer on a shade at the top, the inset at the
// top right and the controls in a row above the banner.
void BuildVideoStep(wp::Object* root, SingleCallPopup* popup)
{
    wp::Object* object = Step(root, "_videoCallStep");
    auto* step = object->AddComponent<VideoCallStep>();
    step->_canvasGroup = object->GetComponent<wp::CanvasGroup>();
    UiBuild::AddFill(UiBuild::Child(object, "Backdrop"), UiBuild::Hex(0x000000));

    // The clips are portrait 9:16 like the reference canvas; other shapes are letterboxed.
    wp::Object* video = UiBuild::Child(object, "_videoDisplay");
    auto* fitter = video->AddComponent<wp::AspectRatioFitter>();
    fitter->SetMode(wp::AspectMode::FitInParent);
    fitter->SetAspectRatio(9.f / 16.f);
    auto* picture = video->AddComponent<wp::RawImage>();
    picture->SetRaycastTarget(false);
    auto* player = video->AddComponent<wp::VideoPlayer>();
    auto* controller = video->AddComponent<VideoController>();
    controller->_videoPlayer = player;
    // The texture is assigned once, here; VideoCallStep later drives only the controller and does
    // not touch this picture.
    picture->SetTexture(player->Texture());
    step->_videoController = controller;

    // The invisible full-screen button that brings the controls back. It is created after the clip
    // but before the controls, so visible controls get the touch first and hidden ones let it
    // through to here.
    wp::Object* showUI = UiBuild::Child(object, "_btnShowUI");
    step->_btnShowUI = showUI->AddComponent<wp::Button>();
    step->_btnShowUI->SetTargetGraphic(UiBuild::AddFill(showUI, { 1, 1, 1, 0 }));

    wp::Object* top = UiBuild::Child(object, "TopShade");
    UiBuild::PlaceTopLeft(top, 0, 0, 1080, 260);
    top->AddComponent<wp::Image>()->SetTexture(Fade(260, 0.7f, 0));
    UiBuild::ClickThrough(top);
    wp::Object* timer = UiBuild::Child(object, "_txtTimer");
    UiBuild::PlaceTopLeft(timer, 60, 60, 400, 100);
    step->_txtTimer = UiBuild::AddText(timer, "00:00", 68, UiBuild::Hex(0xffffff), wp::TextAnchor::MiddleLeft);

    // The inset: a frame that clips the live picture, with the placeholder and a camera-off
    // line beneath it.
    constexpr float kInsetW = 300, kInsetH = 420;
    wp::Object* frame = UiBuild::Child(object, "_camFrame");
    // Puts the inset at x 740, 40 from the right edge. FitInset reads the size of this frame to
    // scale the camera picture, so it needs a fixed size. A 640 by 480 picture turned by 90
    // degrees is scaled by 0.656 to 315 by 420 upright, and the mask cuts off the 7.5 that stick
    // out on each side.
    UiBuild::PlaceTopLeft(frame, 1080 - 40 - kInsetW, 60, kInsetW, kInsetH);
    UiBuild::AddFill(frame, UiBuild::Hex(0x263238));
    UiBuild::ClickThrough(frame);
    frame->AddComponent<wp::RectMask>();
    // SyncInset finds this line by the name "CamOff" among the frame's children, so the name and
    // the parent have to stay. It is created before both pictures so that they cover it.
    UiBuild::AddLocalizedLabel(frame, "CamOff", 20, kInsetH / 2 - 60, kInsetW - 40, 120, "call_camera_off", 38, 26,
        UiBuild::Hex(0xcfd8dc));
    wp::Object* placeholder = UiBuild::Child(frame, "_alternativeCamDisplay");
    UiBuild::AddImage(placeholder, "camera_placeholder", false);
    UiBuild::ClickThrough(placeholder);
    step->_alternativeCamDisplay = placeholder;
    // Must be a direct child of the frame, since FitInset and SyncInset reach the frame as this
    // object's parent.
    wp::Object* cam = UiBuild::Child(frame, "_camDisplay");
    auto* camPicture = cam->AddComponent<wp::RawImage>();
    camPicture->SetRaycastTarget(false);
    // Hidden until InitCam has opened a camera and shows the inset.
    cam->SetActive(false);
    step->_camDisplay = camPicture;
    RoundedBox border;
    border.width = static_cast<int>(kInsetW);
    border.height = static_cast<int>(kInsetH);
    border.radius = 0;
    // Only the outline is visible: the transparent inside leaves the picture beneath in view.
    // Being the frame's last child keeps it above the live camera.
    border.top = border.bottom = { 0, 0, 0, 0 };
    border.outline = UiBuild::Hex(0xffffff);
    border.outlineWidth = 6;
    wp::Object* edge = UiBuild::Child(frame, "Border");
    edge->AddComponent<wp::Image>()->SetTexture(border.Render());
    UiBuild::ClickThrough(edge);

    wp::Object* controls = UiBuild::Child(object, "Controls");
    // The row ends at y 1730, 40 above the banner.
    UiBuild::PlaceTopLeft(controls, 0, 1560, 1080, 170);
    constexpr float kGap = 62;
    // Four buttons of 170 and three gaps of 62 take 866, so the row starts at 107 and the buttons
    // stand at 107, 339, 571 and 803, with 107 left over on the right.
    auto x = [](int i) { return (1080 - 4 * 170 - 3 * kGap) / 2 + i * (170 + kGap); };
    step->_btnCamOnOff = ControlButton(controls, "_btnCamOnOff", x(0), step);
    // Both states of the icon lie in the same place and are both active as built; SetIconCam
    // leaves one of them on once the step is shown.
    step->_iconCamOn = ControlIcon(step->_btnCamOnOff->GetObject(), "_iconCamOn", "icon_cam_on", step);
    step->_iconCamOff = ControlIcon(step->_btnCamOnOff->GetObject(), "_iconCamOff", "icon_cam_off", step);
    step->_btnMicOnOff = ControlButton(controls, "_btnMicOnOff", x(1), step);
    step->_iconMicOn = ControlIcon(step->_btnMicOnOff->GetObject(), "_iconMicOn", "icon_mic_on", step);
    step->_iconMicOff = ControlIcon(step->_btnMicOnOff->GetObject(), "_iconMicOff", "icon_mic_off", step);
    step->_btnRotateCam = ControlButton(controls, "_btnRotateCam", x(2), step);
    ControlIcon(step->_btnRotateCam->GetObject(), "Icon", "btn_rotate_cam", step);
    step->_btnClose = ControlButton(controls, "_btnClose", x(3), step);
    ControlIcon(step->_btnClose->GetObject(), "Icon", "btn_hang_up", step);
    // The collapsible MREC opens over the bottom during the call: the row rises above it.
    object->AddComponent<MRECCollapClearance>()->_targets = { controls };
    popup->_videoCallStep = step;
}

// The call has ended: everything above the custom MREC (from y 940).
void BuildEndedStep(wp::Object* root, SingleCallPopup* popup)
{
    wp::Object* object = Step(root, "_callEndedStep");
    auto* step = object->AddComponent<CallEndedStep>();
    step->_canvasGroup = object->GetComponent<wp::CanvasGroup>();
    step->_imgBackground = Backdrop(object, 0.78f, 0.55f);
    // Here the free space reaches down to y 940: the avatar takes 120 to 460, the name 470 to 580,
    // the line below it 580 to 660 and the close button 700 to 870.
    step->_imgAvatar = Avatar(object, 120, 340);
    step->_txtName = Label(object, "_txtName", 470, 110, "", 86, false);
    Label(object, "Ended", 580, 80, "call_ended", 52, true, 0xffcdd2);
    wp::Object* close = UiBuild::Child(object, "_btnClose");
    UiBuild::PlaceTopCentre(close, 0, 700, 170, 170);
    step->_btnClose = UiBuild::AddButton(close, "btn_close");
    popup->_callEndedStep = step;
}

} // namespace

void SingleCallPopupView::Register(wp::Runtime& runtime)
{
    wp::ViewTemplates::Of(runtime).Register(kPath, [](wp::Object* parent) { return Build(parent); });
}

wp::Object* SingleCallPopupView::Build(wp::Object* parent)
{
    wp::Object* root = UiBuild::ViewRoot(parent, "SingleCallPopup");
    auto* popup = root->AddComponent<SingleCallPopup>();
    BuildVideoStep(root, popup);
    BuildRingStep(root, popup);
    BuildEndedStep(root, popup);
    return root;
}
