/*
 * Starts the home scene and keeps the current mode for the screens around it. Awake publishes the
 * controller as the ModeControl service, and Start then connects the home screen, opens the intro
 * and sets up the audio. While the app runs, other code reads and sets the mode here, and
 * LeaveRunningMode shuts down whichever mode is active.
 */
#include "app/home/GameController.h"

#include "app/data/DataManager.h"
#include "app/data/UserData.h"
#include "app/record/RecordManager.h"
#include "app/home/HomeScreen.h"
#include "app/home/IntroPopup.h"
#include "app/shell/UIManager.h"
#include "app/soundboard/MusicPlayerManager.h"
#include "framework/AudioManager.h"

void GameController::Awake()
{
    MonoSingleton<GameController>::Awake();
    GetRuntime().GetServices().Provide<ModeControl>(this, weak_from_this());
}

void GameController::OnDestroy()
{
    // Withdrawn before the base class tears down, the reverse of the order in Awake.
    GetRuntime().GetServices().Withdraw<ModeControl>(this);
    MonoSingleton<GameController>::OnDestroy();
}

void GameController::Start()
{
    GetRuntime().SetMultiTouch(false);
    ShowUI();

    auto* audio = &AudioManager::Get();
    auto* user = DataManager::Get().GetData<UserData>();
    if (audio && user) {
        // The stored switches hold "on" and the audio manager takes "mute", hence the negation.
        // They are applied before PlayMusic so that a user who turned music off does not hear it
        // start.
        audio->SetMuteMusic(!user->HasMusic());
        audio->SetMuteSound(!user->HasSound());
    }
    if (audio)
        audio->PlayMusic(EMusic::BGM_knocker, 1);
}

void GameController::ShowUI()
{
    _homeScreen = UIManager::Get().GetScreen<HomeScreen>();
    // Set before the intro opens: closing the intro shows the home screen, whose OnShow already
    // reports its mode through this pointer.
    if (_homeScreen)
        _homeScreen->_gameController = this;
    SetActiveARMode(false);
    UIManager::Get().ShowPopup<IntroPopup>();
}

void GameController::SetActiveARMode(bool isShow)
{
    if (_recordManager)
        _recordManager->SetActiveModel(isShow);
}

bool GameController::IsRecording() const { return _recordManager && _recordManager->IsRecording(); }

void GameController::LeaveRunningMode()
{
    switch (CurrentMode()) {
    case GameMode::MusicPlayer:
        if (auto* player = MusicPlayer())
            player->Pause();
        break;
    case GameMode::AR:
        SetActiveARMode(false);
        if (auto* record = GetRecordManager())
            record->Hide();
        break;
    default: break;
    }
    // Reached from every case, so the mode ends as None even when the player or recorder reference
    // is empty.
    SetCurrentMode(GameMode::None);
}

void GameController::OnCallEnded(UIManager* ui)
{
    if (auto* home = ui ? ui->GetScreen<HomeScreen>() : nullptr) {
        home->CheckTimerRandomText();
        // Nothing else arms the random incoming call; it comes 25 s after a finished call.
        home->CheckTimerRandomCall();
    }
}
