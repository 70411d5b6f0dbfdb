#pragma once
#include "app/shell/ScreenBase.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiRef.h"

namespace wp {
class Button;
class Joystick;
} // namespace wp
class CharacterPanel;
class RecordButton;

// The AR mode's interface over the camera picture and the character: joystick, dance and attack,
// the character panel, the album and back. The AR controller (RecordManager) listens to the
// dance, attack and album events; back leaves the mode itself.
class ScreenAR : public ScreenBase {
public:
    wp::UiEvent<> OnDanceButtonClickedEvent;
    wp::UiEvent<> OnAttackButtonClickedEvent;
    wp::UiEvent<> OnAlbumButtonClickedEvent;

    wp::UiRef<wp::Joystick> _joyStick;
    wp::UiRef<wp::Button> _danceButton;
    wp::UiRef<RecordButton> _recordButton;
    wp::UiRef<wp::Button> _albumButton;
    wp::UiRef<wp::Button> _backButton;
    wp::UiRef<wp::Button> _attackButton;
    wp::UiRef<CharacterPanel> _characterPanel;

    wp::Joystick* Joystick() const { return _joyStick.Get(); }
    RecordButton* GetRecordButton() const { return _recordButton.Get(); }

    void OnInit(UIManager* uiManager) override;
    void OnShow() override;
    void OnHide() override;
    // Shows or hides back and album (hidden while recording).
    void SetActiveButtons(bool value);

    void OnDanceButtonClicked();
    void OnAttackButtonClicked();
    void OnAlbumButtonClicked();
    void OnBackButtonClicked();
};
