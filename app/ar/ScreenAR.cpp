/*
 * Connects the AR screen's buttons at init and swaps the sound as the screen is shown and hidden.
 * Dance, attack and album taps are passed on as events, while back goes through an interstitial
 * and then leaves the mode from here. The character panel is started along with the screen, so it
 * has to be set before OnInit.
 */
#include "app/ar/ScreenAR.h"

#include "app/ar/ArInterstitial.h"
#include "app/ar/CharacterPanel.h"
#include "app/shell/ClickFeedback.h"
#include "app/shell/ModeControl.h"
#include "app/shell/UIManager.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "framework/AudioManager.h"

namespace {

// The handler is a template argument, so one lambda form serves each button; a button that is not
// set is skipped. The lambda holds a reference to the screen, so the connection is handed to the
// screen to own.
template <void (ScreenAR::*Handler)()>
void Bind(ScreenAR& screen, wp::Button* button)
{
    if (!button)
        return;
    screen.Own(button->onClick.AddListener([&screen] { (screen.*Handler)(); }));
}

} // namespace

void ScreenAR::OnInit(UIManager* uiManager)
{
    ScreenBase::OnInit(uiManager);
    if (_characterPanel)
        _characterPanel->OnInit();
    Bind<&ScreenAR::OnDanceButtonClicked>(*this, _danceButton.Get());
    Bind<&ScreenAR::OnAlbumButtonClicked>(*this, _albumButton.Get());
    Bind<&ScreenAR::OnBackButtonClicked>(*this, _backButton.Get());
    Bind<&ScreenAR::OnAttackButtonClicked>(*this, _attackButton.Get());
}

void ScreenAR::OnShow()
{
    ScreenBase::OnShow();
    if (_characterPanel)
        _characterPanel->OnShow();
    if (auto* audio = AudioManager::Find())
        audio->StopMusic(EMusic::BGM_knocker);
    // The interface is drawn over the 3D view, not seen through the AR camera.
    if (_uiManager)
        _uiManager->ChangeCanvasCam(true);
}

void ScreenAR::OnHide()
{
    ScreenBase::OnHide();
    auto* audio = AudioManager::Find();
    if (!audio)
        return;
    // Stops the three songs without asking which one is playing, before the music stopped in
    // OnShow starts again.
    for (ESound song : { ESound::BGM_knocker, ESound::rootstomp_dance, ESound::FINSTEP_SONG })
        audio->StopSound(song);
    audio->PlayMusic(EMusic::BGM_knocker, 1);
}

void ScreenAR::SetActiveButtons(bool value)
{
    for (wp::Button* button : { _backButton.Get(), _albumButton.Get() })
        if (button)
            button->GetObject()->SetActive(value);
}

void ScreenAR::OnDanceButtonClicked() { OnDanceButtonClickedEvent.Invoke(); }

void ScreenAR::OnAttackButtonClicked() { OnAttackButtonClickedEvent.Invoke(); }

void ScreenAR::OnAlbumButtonClicked()
{
    ClickFeedback::Play();
    OnAlbumButtonClickedEvent.Invoke();
}

void ScreenAR::OnBackButtonClicked()
{
    ClickFeedback::Sound();
    // The rest runs from the interstitial's callback, and WhileAlive drops it if the screen is
    // gone by then.
    ArInterstitial("back_click", true, WhileAlive([this] {
        if (_uiManager)
            _uiManager->ShowHomeScreen();
        if (auto* modes = ModeControl::Find())
            modes->SetActiveARMode(false);
        OnHide();
    }));
}
