#pragma once
#include "app/shell/GameMode.h"
#include "framework/MonoSingleton.h"

class HomeScreen;
class RecordManager;
class MusicPlayerManager;

// The home scene's controller: prepares the home screen, shows the intro, applies the stored
// sound and music switches and starts the background music; holds the current mode.
class GameController : public MonoSingleton<GameController> {
public:
    RecordManager* _recordManager { nullptr };
    MusicPlayerManager* _musicPlayerManager { nullptr };

    RecordManager* GetRecordManager() const { return _recordManager; }
    MusicPlayerManager* MusicPlayer() const { return _musicPlayerManager; }
    GameMode CurrentMode() const { return _currentMode; }
    void SetCurrentMode(GameMode mode) { _currentMode = mode; }

    // Steps 2 to 4 of the home start: home screen fetched, AR model hidden, intro shown.
    void ShowUI();
    void SetActiveARMode(bool isShow);

protected:
    void Start() override;

private:
    GameMode _currentMode { GameMode::None };
    HomeScreen* _homeScreen { nullptr };
};
