/*
 * Shows and flips the sound, music and vibration switches and leads to the language popup. Each
 * switch has a getter and a setter of the same name, which choose between local preferences and
 * the user record by _isOnlyOnLocal; the click handlers read through one, write through the other,
 * and then inform the audio or vibration manager. Build creates the view and fills the references,
 * OnInit hooks the buttons and the language service, and each OnShow brings icons and language up
 * to date. Closing runs the actions that were subscribed meanwhile.
 */
#include "app/services/SettingsPopup.h"

#include "app/ads/AdsManager.h"
#include "app/data/DataManager.h"
#include "app/data/LanguageConfigSO.h"
#include "app/data/UserData.h"
#include "app/services/ChooseLanguagePopup.h"
#include "app/shell/PopupLayout.h"
#include "app/shell/VibrationManager.h"
#include "app/shell/UIManager.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/ViewTemplates.h"
#include "framework/AudioManager.h"

namespace {

UserData* StoredUserData()
{
    return DataManager::Get().GetData<UserData>();
}

void PlayClick()
{
    AudioManager::Get().PlaySound(ESound::click);
}

} // namespace

// ---------------------------------------------------------------- states

bool SettingsPopup::ReadLocal(const char* key) const
{
    // A missing key reads as 1, so switches start on; any stored value other than 1 counts as off.
    return GetRuntime().Prefs().GetInt(key, 1) == 1;
}

void SettingsPopup::WriteLocal(const char* key, bool on)
{
    auto& prefs = GetRuntime().Prefs();
    prefs.SetInt(key, on ? 1 : 0);
    // Saved at once, so a switch does not depend on a later save.
    prefs.Save();
}

// With no user record to ask, the sound counts as on; the music and vibration getters do the same.
bool SettingsPopup::_isSoundOn() const
{
    if (_isOnlyOnLocal)
        return ReadLocal(SoundKey);
    auto* user = StoredUserData();
    return user ? user->HasSound() : true;
}

bool SettingsPopup::_isMusicOn() const
{
    if (_isOnlyOnLocal)
        return ReadLocal(MusicKey);
    auto* user = StoredUserData();
    return user ? user->HasMusic() : true;
}

bool SettingsPopup::_isVibrateOn() const
{
    if (_isOnlyOnLocal)
        return ReadLocal(VibrateKey);
    auto* user = StoredUserData();
    return user ? user->HasVibration() : true;
}

// The icon changes even when there is no record to write to. The two setters below follow the same
// steps with their own key, sprites and record field.
void SettingsPopup::_isSoundOn(bool on)
{
    ShowIcon(_soundIconImage.Get(), on, _soundOnSprite, _soundOffSprite);
    if (_isOnlyOnLocal)
        WriteLocal(SoundKey, on);
    else if (auto* user = StoredUserData())
        user->SetSound(on);
}

void SettingsPopup::_isMusicOn(bool on)
{
    ShowIcon(_musicIconImage.Get(), on, _musicOnSprite, _musicOffSprite);
    if (_isOnlyOnLocal)
        WriteLocal(MusicKey, on);
    else if (auto* user = StoredUserData())
        user->SetMusic(on);
}

void SettingsPopup::_isVibrateOn(bool on)
{
    ShowIcon(_vibrateIconImage.Get(), on, _vibrateOnSprite, _vibrateOffSprite);
    if (_isOnlyOnLocal)
        WriteLocal(VibrateKey, on);
    else if (auto* user = StoredUserData())
        user->SetVibration(on);
}

void SettingsPopup::ShowIcon(wp::Image* icon, bool on, const std::string& onSprite, const std::string& offSprite)
{
    // A view may leave out an icon; its switch still works.
    if (icon)
        icon->SetSprite(on ? onSprite : offSprite);
}

// ---------------------------------------------------------------- life cycle

void SettingsPopup::SubscribeCallback(std::function<void()> callback)
{
    HideSettingCallback.push_back(std::move(callback));
}

// Only reads the states and sets sprites; nothing is stored and no manager is told.
void SettingsPopup::Refresh()
{
    ShowIcon(_soundIconImage.Get(), _isSoundOn(), _soundOnSprite, _soundOffSprite);
    ShowIcon(_musicIconImage.Get(), _isMusicOn(), _musicOnSprite, _musicOffSprite);
    ShowIcon(_vibrateIconImage.Get(), _isVibrateOn(), _vibrateOnSprite, _vibrateOffSprite);
}

void SettingsPopup::OnInit(UIManager* uiManager)
{
    AnimatedPopup::OnInit(uiManager);
    // Each button is optional, so a view may leave some out. Both close buttons lead to the same
    // handler.
    if (_musicButton)
        Own(_musicButton->onClick.AddListener([this] { OnClickMusic(); }));
    if (_soundButton)
        Own(_soundButton->onClick.AddListener([this] { OnClickSound(); }));
    if (_vibrateButton)
        Own(_vibrateButton->onClick.AddListener([this] { OnClickVibrate(); }));
    if (_closeButton)
        Own(_closeButton->onClick.AddListener([this] { OnClickClose(); }));
    if (_closeButtonBig)
        Own(_closeButtonBig->onClick.AddListener([this] { OnClickClose(); }));
    if (_languageButton)
        Own(_languageButton->onClick.AddListener([this] { ClickLanguage(); }));

    _localization = GetRuntime().GetServices().Find<wp::Localization>();
    if (_localization) {
        // The name and flag follow a language change made while this popup exists, for instance
        // from the language popup it opens. The id is kept for OnDestroy.
        _languageListener = _localization->SubscribeLanguageChanged(WhileAlive([this] { RefreshLanguage(); }));
    }
    // Needed here as well, since the subscription reports only later changes.
    RefreshLanguage();
}

void SettingsPopup::OnDestroy()
{
    // The service is looked up again and compared, so the kept pointer is used only while that
    // same service is still registered.
    if (_localization && GetRuntime().GetServices().Find<wp::Localization>() == _localization)
        _localization->UnsubscribeLanguageChanged(_languageListener);
    _localization = nullptr;
}

void SettingsPopup::OnShow()
{
    // Done before the base class shows the popup, because the stored switches may have changed
    // since it was last open.
    Refresh();
    RefreshLanguage();
    // A popup asked for comes to the front of its layer.
    GetObject()->SetAsLastSibling();
    AnimatedPopup::OnShow();
    if (auto* ads = AdsManager::Find())
        ads->ShowMRECsCustom();
}

void SettingsPopup::RefreshLanguage()
{
    // Without a localisation service the name and flag stay as the template made them.
    if (!_localization)
        return;
    const std::string& current = _localization->CurrentLanguage();
    if (_languageName)
        _languageName->SetText(current);
    if (!_languageFlag)
        return;
    std::string icon;
    auto* data = DataManager::Find();
    // The current language is matched by its name, not by an id. There is no early exit, so the
    // last matching row would supply the icon.
    if (auto* languages = data ? data->GetConfig<LanguageConfigSO>() : nullptr)
        for (auto& item : languages->DataList)
            if (item.Language == current)
                icon = item.Icon;
    _languageFlag->SetSprite(icon);
    // With no matching row or an empty icon name the image is made fully transparent, so no blank
    // box shows in place of the flag.
    _languageFlag->SetAlpha(icon.empty() ? 0.f : 1.f);
}

// ---------------------------------------------------------------- handlers

void SettingsPopup::OnClickMusic()
{
    PlayClick();
    // The new state is the opposite of the stored one, not of the icon. The manager takes a mute
    // flag, hence the negation: music on gives on = false and SetMuteMusic(true).
    const bool on = !_isMusicOn();
    _isMusicOn(on);
    AudioManager::Get().SetMuteMusic(!on);
}

void SettingsPopup::OnClickSound()
{
    // The click starts before the new mute applies: heard when sounds come on, cut at once when
    // they go off.
    const bool on = !_isSoundOn();
    _isSoundOn(on);
    PlayClick();
    AudioManager::Get().SetMuteSound(!on);
}

void SettingsPopup::OnClickVibrate()
{
    PlayClick();
    const bool on = !_isVibrateOn();
    // Stored before the haptic is requested, so the request comes when the new state is already in
    // place.
    _isVibrateOn(on);
    VibrationManager::Get().Haptic(EHapticType::LightImpact);
}

void SettingsPopup::OnClickClose()
{
    PlayClick();
    // Hidden before the actions run, so a popup that one of them opens does not appear while this
    // one is still to be closed.
    OnHide();
    // Taken out before running, so an action that subscribes again (for a popup it shows at
    // once) is kept for the next close.
    std::vector<std::function<void()>> callbacks;
    callbacks.swap(HideSettingCallback);
    for (auto& callback : callbacks)
        if (callback)
            callback();
}

void SettingsPopup::ClickLanguage()
{
    PlayClick();
    VibrationManager::Get().Haptic(EHapticType::LightImpact);
    if (!_uiManager)
        return;
    if (auto* popup = _uiManager->GetPopup<ChooseLanguagePopup>()) {
        // Set before the popup is shown, so that its Continue already leads back here.
        popup->SetContinueTarget(ChooseLanguagePopup::ContinueTarget::Back);
        _uiManager->ShowPopup<ChooseLanguagePopup>();
    }
}

// ---------------------------------------------------------------- template

wp::Object* SettingsPopup::Build(wp::Runtime& rt, wp::Object* parent)
{
    using L = PopupLayout;
    wp::Object* root = rt.CreateObject("SettingsPopup", parent);
    root->GetTransform().StretchToParent();
    root->AddComponent<wp::CanvasGroup>();
    // Created before the parts, because the code below stores each of them in its fields.
    auto* popup = root->AddComponent<SettingsPopup>();
    L::Shade(rt, root);

    // The panel stays above the MREC the popup shows in the lower part of the screen.
    constexpr float W = 900, H = 830;
    wp::Image* panel = L::Panel(rt, root, "_panel", { W, H });
    // Half the height is part of the offset, so the top edge stays put when H changes: the centre
    // lies at 100 + 415 - 960 = -445, the top edge at -860.
    L::PlaceCentred(*panel->GetObject(), { W, H }, { 0, 100 + H / 2 - 960 });
    wp::Object* p = panel->GetObject();
    popup->_panel = p;

    L::Label(rt, p, "Title", { 150, 30, W - 300, 110 }, "settings_title", 68, wp::TextAnchor::MiddleCenter, L::Ink,
        true, true);
    popup->_closeButton = L::IconButton(rt, p, "_closeButton", { W - 140, 26, 110, 110 }, "btn_close.png");

    // One line of the switch table. The two field pointers aim at members of the popup, so the
    // loop can fill a different pair of references for each switch.
    struct Row {
        const char* label;
        const char* button;
        const char* icon;
        wp::UiRef<wp::Button>* buttonField;
        wp::UiRef<wp::Image>* iconField;
        const char* sprite;
    };
    const Row rows[] = {
        { "settings_music", "_musicButton", "_musicIconImage", &popup->_musicButton, &popup->_musicIconImage,
            "icon_music_on.png" },
        { "settings_sound", "_soundButton", "_soundIconImage", &popup->_soundButton, &popup->_soundIconImage,
            "icon_sound_on.png" },
        { "settings_vibration", "_vibrateButton", "_vibrateIconImage", &popup->_vibrateButton,
            &popup->_vibrateIconImage, "icon_vibrate_on.png" },
    };
    // The three switches land at 150, 275 and 400, which leaves y at 525 for the language row.
    float y = 150;
    for (const Row& row : rows) {
        L::Label(rt, p, std::string("Label_") + row.label, { 90, y, 460, 124 }, row.label, 54,
            wp::TextAnchor::MiddleLeft, L::Ink);
        // Starts at 686 and ends at 810, leaving the same margin of 90 on the right that the label
        // has on the left.
        wp::Object* button = L::Element(rt, p, row.button, { W - 90 - 124, y, 124, 124 });
        button->AddComponent<wp::Image>()->SetColor({ 1, 1, 1, 0 }); // the hit area
        *row.buttonField = button->AddComponent<wp::Button>();
        wp::Object* icon = L::Element(rt, button, row.icon, { 0, 0, 124, 124 });
        auto* iconImage = icon->AddComponent<wp::Image>();
        // Only a first picture; Refresh replaces it with the one for the real state when the popup
        // is shown.
        iconImage->SetSprite(row.sprite);
        iconImage->SetPreserveAspect(true);
        // Taps must reach the transparent image of the button beneath.
        iconImage->SetRaycastTarget(false);
        *row.iconField = iconImage;
        y += 125;
    }

    L::Label(rt, p, "Label_settings_language", { 90, y, 360, 124 }, "settings_language", 54,
        wp::TextAnchor::MiddleLeft, L::Ink);
    // The 7 centres the box of 110 in the row's 124. It ends at 810 like the switches and starts
    // at 470, past the label's end at 450.
    wp::Object* language = L::Element(rt, p, "ClickLanguage", { W - 90 - 340, y + 7, 340, 110 });
    auto* languageBack = language->AddComponent<wp::Image>();
    L::RoundedBack(*languageBack, L::RowTint);
    popup->_languageButton = language->AddComponent<wp::Button>();
    wp::Object* flag = L::Element(rt, language, "_languageFlag", { 22, 22, 99, 66 });
    auto* flagImage = flag->AddComponent<wp::Image>();
    flagImage->SetRaycastTarget(false);
    flagImage->SetPreserveAspect(true);
    popup->_languageFlag = flagImage;
    // Left empty here; RefreshLanguage writes the current language's name.
    popup->_languageName = L::Label(rt, language, "_languageName", { 134, 0, 190, 110 }, "", 40,
        wp::TextAnchor::MiddleLeft, L::Ink, false, true);

    // Centred with 190 on each side. It runs from 685 to 800, below the language row, which ends
    // at 649.
    popup->_closeButtonBig
        = L::CaptionButton(rt, p, "_closeButtonBig", { (W - 520) / 2, H - 145, 520, 115 }, L::Accent, "close");
    return root;
}

void SettingsPopup::RegisterTemplate(wp::ViewTemplates& templates)
{
    // The factory takes the runtime from the parent at build time, so nothing is captured when the
    // template is registered.
    templates.Register(std::string(wp::ViewTemplates::kRootPath) + "SettingsPopup",
        [](wp::Object* parent) { return Build(parent->GetRuntime(), parent); });
}
