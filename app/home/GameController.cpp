#include "app/home/GameController.h"

#include "app/data/DataManager.h"
#include "app/data/UserData.h"
#include "app/record/RecordManager.h"
#include "app/home/HomeScreen.h"
#include "app/home/IntroPopup.h"
#include "app/shell/UIManager.h"
#include "framework/AudioManager.h"

void GameController::Start()
{
    GetRuntime().SetMultiTouch(false);
    ShowUI();

    auto* audio = AudioManager::EnsureInstance();
    auto* user = DataManager::EnsureInstance()->GetData<UserData>();
    if (audio && user) {
        audio->SetMuteMusic(!user->HasMusic());
        audio->SetMuteSound(!user->HasSound());
    }
    if (audio)
        audio->PlayMusic(EMusic::BGM_knocker, 1);
}

void GameController::ShowUI()
{
    _homeScreen = UIManager::EnsureInstance()->GetScreen<HomeScreen>();
    if (_homeScreen)
        _homeScreen->_gameController = this;
    SetActiveARMode(false);
    UIManager::EnsureInstance()->ShowPopup<IntroPopup>();
}

void GameController::SetActiveARMode(bool isShow)
{
    if (_recordManager)
        _recordManager->SetActiveModel(isShow);
}
