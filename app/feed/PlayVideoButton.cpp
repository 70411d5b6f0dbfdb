/*
 * Runs a play/pause icon over a player that is handed in later. SetData arms the toggle and
 * ResetToDefault disarms it; a press in between asks the player for its state, flips it, and
 * starts a delayed fade of the icon.
 */
#include "app/feed/PlayVideoButton.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTweens.h"

void PlayVideoButton::Awake()
{
    if (!_button)
        _button = GetObject()->GetComponent<wp::Button>();
    if (!_iconImage)
        _iconImage = GetObject()->GetComponent<wp::Image>();
    if (auto* button = _button.Get())
        Own(button->onClick.AddListener([this] { OnPlayButtonClicked(); }));
    ResetToDefault();
}

void PlayVideoButton::ResetToDefault()
{
    if (auto* icon = _iconImage.Get())
        icon->SetSprite(_playSprite);
    _videoPlayer = nullptr;
    _isInit = false;
}

void PlayVideoButton::SetData(wp::VideoPlayer* player)
{
    _videoPlayer = player;
    _isInit = true;
    ShowIcon(_playSprite);
}

void PlayVideoButton::ShowIcon(const std::string& sprite)
{
    wp::Image* icon = _iconImage.Get();
    if (!icon)
        return;
    // A fade from an earlier press may still be waiting or running; left alive it would pull the
    // restored alpha down again.
    wp::KillTweens(icon);
    icon->SetSprite(sprite);
    wp::Color c = icon->GetColor();
    c.a = 1;
    icon->SetColor(c);
}

void PlayVideoButton::OnPlayButtonClicked()
{
    if (!_isInit)
        return;
    wp::VideoPlayer* player = _videoPlayer.Get();
    // The player's own state decides, not a stored flag, so a clip that stopped by itself is
    // played by the next press.
    if (player && player->IsPlaying()) {
        player->Pause();
        ShowIcon(_playSprite);
    } else {
        if (player)
            player->Play();
        ShowIcon(_pauseSprite);
    }
    if (auto* icon = _iconImage.Get())
        wp::DOFade(icon, 0.f, kFadeSeconds).SetDelay(kFadeDelay);
}

PlayVideoButton* PlayVideoButton::Build(wp::Object* parent, const std::string& name)
{
    wp::Runtime& runtime = parent ? parent->GetRuntime() : wp::Runtime::Current();
    wp::Object* object = runtime.CreateObject(name, parent);
    auto* icon = object->AddComponent<wp::Image>();
    icon->SetPreserveAspect(true);
    object->AddComponent<wp::Button>()->SetTargetGraphic(icon);
    // Added last, so the image and button are already on the object when Awake looks for them
    // there.
    return object->AddComponent<PlayVideoButton>();
}
