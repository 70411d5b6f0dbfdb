/*
 * Routes both buttons to one handler that plays the click feedback and hides the popup; running
 * OnInit again replaces the click listeners instead of stacking them.
 */
#include "app/feed/CannotZezizaPopup.h"

#include "app/shell/ClickFeedback.h"
#include "engine/ui/Button.h"

void CannotZezizaPopup::OnInit(UIManager* uiManager)
{
    AnimatedPopup::OnInit(uiManager);
    for (wp::Button* button : { _btnClose, _btnConfirm }) {
        if (!button)
            continue;
        button->onClick.RemoveAllListeners();
        Own(button->onClick.AddListener([this] { Close(); }));
    }
}

void CannotZezizaPopup::Close()
{
    ClickFeedback::Play();
    OnHide();
}
