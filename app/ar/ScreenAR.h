#pragma once
#include "app/shell/ScreenBase.h"
#include "engine/ui/UiEvent.h"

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

    wp::Joystick* _joyStick { nullptr };
    wp::Button* _danceButton { nullptr };
    RecordButton* _recordButton { nullptr };
    wp::Button* _albumButton { nullptr };
    wp::Button* _backButton { nullptr };
    wp::Button* _attackButton { nullptr };
    CharacterPanel* _characterPanel { nullptr };

    wp::Joystick* Joystick() const { return _joyStick; }
    RecordButton* GetRecordButton() const { return _recordButton; }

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
