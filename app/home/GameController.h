#pragma once
#include "app/home/HomeControl.h"
#include "app/shell/GameMode.h"
#include "engine/ui/UiRef.h"
#include "framework/MonoSingleton.h"

class HomeScreen;
class RecordManager;
class MusicPlayerManager;

// The home scene's controller: prepares the home screen, shows the intro, applies the stored
// sound and music switches and starts the background music; holds the current mode. The modes
// below the home reach it as their ModeControl, the home screen as its HomeControl.
class GameController : public MonoSingleton<GameController>, public HomeControl {
public:
    using MonoSingleton<GameController>::Find;

    wp::UiRef<RecordManager> _recordManager;
    wp::UiRef<MusicPlayerManager> _musicPlayerManager;

    RecordManager* GetRecordManager() const override { return _recordManager.Get(); }
    MusicPlayerManager* MusicPlayer() const override { return _musicPlayerManager.Get(); }
    GameMode CurrentMode() const override { return _currentMode; }
    void SetCurrentMode(GameMode mode) override { _currentMode = mode; }
    bool IsRecording() const override;

    // Steps 2 to 4 of the home start: home screen fetched, AR model hidden, intro shown.
    void ShowUI();
    void SetActiveARMode(bool isShow) override;
    void LeaveRunningMode() override;
    void OnCallEnded(UIManager* ui) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Start() override;

private:
    GameMode _currentMode { GameMode::None };
    wp::UiRef<HomeScreen> _homeScreen;
};
