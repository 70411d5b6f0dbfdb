#pragma once
#include "app/shell/AnimatedPopup.h"
#include "engine/platform/Localization.h"
#include "engine/ui/UiRef.h"

#include <functional>
#include <string>
#include <vector>

namespace wp {
class Button;
class Image;
class Runtime;
class Text;
class ViewTemplates;
} // namespace wp

// The music, sound and vibration switches, a row that opens the language popup, and two close
// buttons. Screens show it with ShowPopup<SettingsPopup>() and may subscribe, right after, an
// action to run when it closes.
//
// The switches are stored in the user record (IsSoundOn, IsMusicOn, IsVibrationOn, saved at once)
// or, with _isOnlyOnLocal, in the preference ints "IsSoundOn", "IsMusicOn", "IsVibrateOn"
// (absent = on; on only when 1). They are read fresh whenever needed; the popup keeps no copy
// besides its icons.
class SettingsPopup : public AnimatedPopup {
public:
    static constexpr const char* SoundKey = "IsSoundOn";
    static constexpr const char* MusicKey = "IsMusicOn";
    static constexpr const char* VibrateKey = "IsVibrateOn";

    // Actions to run once when the popup closes; emptied at each close.
    std::vector<std::function<void()>> HideSettingCallback {};

    void SubscribeCallback(std::function<void()> callback);
    // Sets the three icons from the current states.
    void Refresh();

    void OnInit(UIManager* uiManager) override;
    void OnShow() override;

    // ---- the handlers, in the order of their steps
    void OnClickMusic();
    void OnClickSound();
    void OnClickVibrate();
    void OnClickClose();
    // Opens the language popup over this one; its Continue comes back here.
    void ClickLanguage();

    // Setting of the view: keep the switches in preferences instead of the user record.
    void SetOnlyOnLocal(bool onlyOnLocal) { _isOnlyOnLocal = onlyOnLocal; }
    bool IsOnlyOnLocal() const { return _isOnlyOnLocal; }

    // The view's template, registered under "Prefabs/SettingsPopup".
    static wp::Object* Build(wp::Runtime& runtime, wp::Object* parent);
    static void RegisterTemplate(wp::ViewTemplates& templates);

protected:
    void OnDestroy() override;

private:
    // The switch states, read from and written to their store; writing sets the icon first.
    bool _isSoundOn() const;
    void _isSoundOn(bool on);
    bool _isMusicOn() const;
    void _isMusicOn(bool on);
    bool _isVibrateOn() const;
    void _isVibrateOn(bool on);

    bool ReadLocal(const char* key) const;
    void WriteLocal(const char* key, bool on);
    void ShowIcon(wp::Image* icon, bool on, const std::string& onSprite, const std::string& offSprite);
    void RefreshLanguage();

    bool _isOnlyOnLocal { false };
    wp::UiRef<wp::Button> _musicButton;
    wp::UiRef<wp::Button> _soundButton;
    wp::UiRef<wp::Button> _vibrateButton;
    wp::UiRef<wp::Button> _closeButton;
    wp::UiRef<wp::Button> _closeButtonBig;
    wp::UiRef<wp::Button> _languageButton;
    wp::UiRef<wp::Image> _musicIconImage;
    wp::UiRef<wp::Image> _soundIconImage;
    wp::UiRef<wp::Image> _vibrateIconImage;
    wp::UiRef<wp::Image> _languageFlag;
    wp::UiRef<wp::Text> _languageName;
    std::string _soundOnSprite { "icon_sound_on.png" };
    std::string _soundOffSprite { "icon_sound_off.png" };
    std::string _musicOnSprite { "icon_music_on.png" };
    std::string _musicOffSprite { "icon_music_off.png" };
    std::string _vibrateOnSprite { "icon_vibrate_on.png" };
    std::string _vibrateOffSprite { "icon_vibrate_off.png" };

    wp::Localization* _localization { nullptr };
    wp::Localization::ListenerId _languageListener { 0 };
};
