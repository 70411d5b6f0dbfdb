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
        button->onClick.AddListener([self = Weak()] {
            if (auto alive = self.lock())
                static_cast<CannotZezizaPopup*>(alive.get())->Close();
        });
    }
}

void CannotZezizaPopup::Close()
{
    ClickFeedback::Play();
    OnHide();
}
