/*
 * Gives both buttons one shared close action, click feedback first and then hiding; a button the
 * view left unset is skipped.
 */
#include "app/feed/CannotZezizaPopup.h"

#include "app/shell/ClickFeedback.h"
#include "engine/ui/Button.h"

void CannotZezizaPopup::OnInit(UIManager* uiManager)
{
    AnimatedPopup::OnInit(uiManager);
    for (wp::Button* button : { _btnClose.Get(), _btnConfirm.Get() }) {
        if (!button)
            continue;
        // Keeps a repeated OnInit from stacking handlers.
        button->onClick.RemoveAllListeners();
        Own(button->onClick.AddListener([this] { Close(); }));
    }
}

void CannotZezizaPopup::Close()
{
    ClickFeedback::Play();
    OnHide();
}
