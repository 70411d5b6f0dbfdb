#include "app/record/RecordShowerScreen.h"

#include "app/feed/PlayVideoButton.h"
#include "app/shell/ClickFeedback.h"
#include "engine/core/Log.h"
#include "engine/media/VideoPlayer.h"
#include "engine/platform/FileStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

void RecordShowerScreen::OnInit(UIManager* uiManager)
{
    ScreenBase::OnInit(uiManager);
    if (_backButton) {
        _backButton->onClick.RemoveAllListeners();
        // Registered views live for the whole run.
        Own(_backButton->onClick.AddListener([this] { OnBackButtonClicked(); }));
    }
    if (_videoPlayer) {
        _videoPlayer->SetPrepareCompleted([this](wp::VideoPlayer&) { OnPrepared(); });
        _videoPlayer->SetErrorReceived([this](wp::VideoPlayer&, const std::string&) {
            if (_playVideoButton)
                _playVideoButton->ResetToDefault();
        });
    }
}

void RecordShowerScreen::SetData(const RecordData& data, std::function<void()> onBack)
{
    _onBack = std::move(onBack);
    if (_videoNameText)
        _videoNameText->SetText(data.Name);
    _pauseSoon.Kill();
    if (_playVideoButton)
        _playVideoButton->ResetToDefault();
    if (!_videoPlayer)
        return;
    _videoPlayer->ClearTexture();
    if (!wp::FileStore::IsFile(data.Path)) {
        // Deleted outside the app: nothing to play, and the button has no player to press.
        wp::Log::Error("Video not found at path: {}", data.Path);
        _videoPlayer->SetSource({});
        return;
    }
    _videoPlayer->SetSource(data.Path);
    _videoPlayer->Prepare();
}

void RecordShowerScreen::OnPrepared()
{
    if (_previewImage) {
        _previewImage->SetTexture(_videoPlayer->Texture());
        _previewImage->SetColor({ 1, 1, 1, 1 });
    }
    if (_playVideoButton)
        _playVideoButton->SetData(_videoPlayer.Get());
    _videoPlayer->Play();
    // A moment of playing puts the first picture up; the viewer then waits for the user.
    _pauseSoon = After(0.1f, [this] { _videoPlayer->Pause(); }, wp::Clock::Real);
}

void RecordShowerScreen::OnHide()
{
    ScreenBase::OnHide();
    // A hidden viewer keeps no decoder and no picture (a recording's is 3.7 MB): showing a clip
    // prepares it again and puts its first picture up.
    _pauseSoon.Kill();
    if (_videoPlayer) {
        _videoPlayer->Release();
        _videoPlayer->ClearTexture();
    }
}

void RecordShowerScreen::OnBackButtonClicked()
{
    ClickFeedback::Sound();
    OnHide();
    // A clip left playing would go on sounding behind the album.
    _pauseSoon.Kill();
    if (_videoPlayer && _videoPlayer->IsPlaying())
        _videoPlayer->Pause();
    if (_onBack)
        _onBack();
    if (_playVideoButton)
        _playVideoButton->ResetToDefault();
}
