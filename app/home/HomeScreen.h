#pragma once
#include "app/shell/GameMode.h"
#include "app/shell/ScreenBase.h"
#include "engine/ui/UiRef.h"

namespace wp {
class Button;
class Object;
} // namespace wp

class HomeControl;

// The hub of the app: one button per feature (calls, chat, the short-video feed, the AR view, the
// sound board) and a settings button. Every feature comes back here with ShowScreen<HomeScreen>.
// Most transitions first give the mediation ad manager its interstitial and move on in the
// completion, which always runs once.
class HomeScreen : public ScreenBase {
public:
    wp::UiRef<wp::Button> _btnSetting;
    wp::UiRef<wp::Button> _arButton;
    // Lock mark on the feed button, shown until a first video call has been finished.
    wp::UiRef<wp::Object> _goLockZezIza;
    wp::UiRef<wp::Button> _soundBoardButton;
    // The home's controller, which sets itself here at start. Raw: an interface, which a UiRef
    // cannot watch; the controller lives on the home scene's root and outlives this screen.
    HomeControl* _gameController { nullptr };
    // An AR entry is in progress: the AR, settings and sound-board buttons do nothing meanwhile.
    bool _isCheckAr { false };

    void OnInit(UIManager* uiManager) override;
    void OnShow() override;

    void ClickCall();
    void ClickChat();
    void ClickZezIza();
    void ClickSetting();
    void OnARButtonClicked();
    void OnSoundBoardButtonClicked();

    // Arms the chat list's new-chat timer once the chat tutorial is done (called when a call ends).
    void CheckTimerRandomText();
    // Arms the call list's random-call timer once a first video call is done.
    void CheckTimerRandomCall();

private:
    void EnterArMode();
    void OnArEntered(bool success);
    HomeControl* Controller() const;
    void SetMode(GameMode mode);
    static bool IsDoneVideoCall();
};
