/*
 * Builds one notice layout for two owners. BuildContent creates the shared visuals and hands back
 * the OK button's object, from which each caller takes the button for its own component. Build
 * puts everything directly under the popup's root, while BuildConnectionNotice adds a separate
 * content object that can be switched off alone.
 */
#include "app/services/NoInternetPopupView.h"

#include "app/services/NoInternetPopup.h"
#include "app/services/PopupInternetConnection.h"
#include "app/shell/PopupLayout.h"
#include "app/shell/UiBuild.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ViewTemplates.h"

void NoInternetPopupView::Register(wp::Runtime& runtime)
{
    wp::ViewTemplates::Of(runtime).Register(kPath, [](wp::Object* parent) { return Build(parent); });
}

wp::Object* NoInternetPopupView::BuildContent(wp::Runtime& runtime, wp::Object* root)
{
    PopupLayout::Shade(runtime, root);
    wp::Image* panel = PopupLayout::Panel(runtime, root, "Panel", { 860, 900 });
    wp::Object* p = panel->GetObject();
    // Centred in the 860 wide panel: 310 + 240 + 310. The parts below follow without overlap:
    // title 370 to 480, message 490 to 670, button 700 to 830.
    wp::Object* icon = PopupLayout::Element(runtime, p, "Icon", { 310, 90, 240, 240 });
    UiBuild::AddImage(icon, "icon_wifi_off");
    UiBuild::ClickThrough(icon);
    UiBuild::FitText(PopupLayout::Label(runtime, p, "Title", { 50, 370, 760, 110 }, "no_internet_title", 66,
                         wp::TextAnchor::MiddleCenter, PopupLayout::Accent, true, true),
        40);
    UiBuild::FitText(PopupLayout::Label(runtime, p, "Message", { 70, 490, 720, 180 }, "no_internet_text", 44,
                         wp::TextAnchor::MiddleCenter, PopupLayout::Ink),
        30);
    wp::Button* ok = PopupLayout::CaptionButton(runtime, p, "_okButton", { 150, 700, 560, 130 },
        UiBuild::Hex(0x2e9e3e), "no_internet_button");
    return ok->GetObject();
}

wp::Object* NoInternetPopupView::Build(wp::Object* parent)
{
    wp::Object* root = UiBuild::ViewRoot(parent, "NoInternetPopup");
    wp::Runtime& runtime = root->GetRuntime();
    auto* popup = root->AddComponent<NoInternetPopup>();
    // Must be set before OnInit runs, since that hooks the button only if it is there.
    popup->_okButton = BuildContent(runtime, root)->GetComponent<wp::Button>();
    return root;
}

wp::Object* NoInternetPopupView::BuildConnectionNotice(wp::Runtime& runtime, wp::Object* parent)
{
    wp::Object* holder = runtime.CreateObject("PopupInternetConnection", parent);
    UiBuild::Stretch(holder);
    // The notice component sits on the holder, not on this child, so hiding the content does not
    // switch off the component that has to show it again.
    wp::Object* content = runtime.CreateObject("contentGO", holder);
    UiBuild::Stretch(content);
    wp::Object* ok = BuildContent(runtime, content);
    auto* notice = holder->AddComponent<PopupInternetConnection>();
    // Both references must be in place before the notice's Start, which hooks the button and hides
    // the content.
    notice->btnOk = ok->GetComponent<wp::Button>();
    notice->contentGO = content;
    return holder;
}
