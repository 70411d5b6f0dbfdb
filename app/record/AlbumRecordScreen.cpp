#include "app/record/AlbumRecordScreen.h"

#include "app/ads/AdsManager.h"
#include "app/ads/MRECCollapManager.h"
#include "app/ar/ScreenAR.h"
#include "app/record/RecordShowerScreen.h"
#include "app/record/RecordVideoItem.h"
#include "app/services/SettingsPopup.h"
#include "app/shell/ClickFeedback.h"
#include "app/shell/UIManager.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/media/VideoThumbnailer.h"
#include "engine/platform/SystemOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiTweens.h"

namespace {

// Stills are decoded at the size they are shown (the item's picture box), not the clip's.
constexpr int kStillWidth = 360;
constexpr int kStillHeight = 640;

void StopCollapReload()
{
    if (auto* collap = MRECCollapManager::EnsureInstance())
        collap->StopReloadCollap();
}

} // namespace

AlbumRecordScreen::AlbumRecordScreen() = default;
AlbumRecordScreen::~AlbumRecordScreen() = default;

void AlbumRecordScreen::OnInit(UIManager* uiManager)
{
    ScreenBase::OnInit(uiManager);
    auto bind = [this](wp::Button* button, void (AlbumRecordScreen::*handler)()) {
        if (!button)
            return;
        button->onClick.RemoveAllListeners();
        // Registered views live for the whole run.
        Own(button->onClick.AddListener([this, handler] { (this->*handler)(); }));
    };
    bind(_backButton, &AlbumRecordScreen::OnBackButtonClicked);
    bind(_settingButton, &AlbumRecordScreen::OnSettingButtonClicked);
    bind(_showButton, &AlbumRecordScreen::OnShowButtonClicked);
    if (_notiPanel)
        _notiPanel->SetAlpha(0);
    OfferShow(false);
}

void AlbumRecordScreen::OnShow()
{
    ScreenBase::OnShow();
    if (auto* collap = MRECCollapManager::EnsureInstance())
        collap->ShowCollap();
}

void AlbumRecordScreen::SetData(const std::vector<RecordData>& data)
{
    if (_emptyNote)
        _emptyNote->SetActive(data.empty() && _items.empty());
    if (data.empty() || !_content || !_recordVideoItemTemplate)
        return;
    // A new worker: stills still queued for the items about to go are dropped with the old one.
    _stills = std::make_unique<wp::VideoThumbnailer>(GetRuntime().Dispatcher());
    for (const auto& child : _content->Children())
        GetRuntime().Destroy(child.get());
    _items.clear();
    for (const auto& record : data) {
        wp::Object* copy = _recordVideoItemTemplate.Clone(GetRuntime(), _content);
        auto* item = copy ? copy->GetComponent<RecordVideoItem>() : nullptr;
        if (!item)
            continue;
        item->_album = { [this](RecordVideoItem* clip, const std::string& path) { RequestStill(clip, path); },
            [this](const std::filesystem::path& copy) { ShowNotificationDownloadedSuccess(copy); } };
        _items.push_back(item);
        item->SetData(record, [this](const RecordData& clip) { OnSelectVideo(clip); });
    }
}

void AlbumRecordScreen::RequestStill(RecordVideoItem* item, const std::string& path)
{
    if (!_stills)
        _stills = std::make_unique<wp::VideoThumbnailer>(GetRuntime().Dispatcher());
    // The thumbnailer is replaced together with the items, so an item named here is alive when
    // its still arrives.
    _stills->Request(
        path, [item](wp::VideoStill still) { item->ShowStill(still); }, kStillWidth, kStillHeight);
}

void AlbumRecordScreen::OnSelectVideo(const RecordData& data)
{
    OnHide();
    if (!_uiManager)
        return;
    if (auto* viewer = _uiManager->ShowScreen<RecordShowerScreen>())
        viewer->SetData(data);
}

void AlbumRecordScreen::ShowNotificationDownloadedSuccess(const std::filesystem::path& saved)
{
    if (!_notiPanel)
        return;
    _saved = saved;
    // Only where the phone can show a file; the note takes touches just while it offers that.
    OfferShow(!saved.empty() && GetRuntime().GetServices().Get<wp::SystemOpener>());
    wp::Object* panel = _notiPanel->GetObject();
    _notiScale.Kill();
    _notiFade.Kill();
    wp::KillTweens(panel);
    panel->GetTransform().localScale = { 0, 0, 0 };
    _notiPanel->SetAlpha(1);
    _notiScale = wp::DOScale(panel, 1.f, 0.5f);
    // The fade starts 1 s after the growth began.
    _notiFade = wp::DOFade(_notiPanel, 0.f, 1.f).SetDelay(1.f).OnComplete([this] { OfferShow(false); });
}

void AlbumRecordScreen::OfferShow(bool offered)
{
    if (_showButton)
        _showButton->GetObject()->SetActive(offered);
    if (_notiPanel) {
        _notiPanel->SetBlocksRaycasts(offered);
        _notiPanel->SetInteractable(offered);
    }
}

void AlbumRecordScreen::OnShowButtonClicked()
{
    ClickFeedback::Sound();
    if (auto* opener = GetRuntime().GetServices().Get<wp::SystemOpener>(); opener && !_saved.empty())
        opener->ShowFile(_saved);
}

void AlbumRecordScreen::OnSettingButtonClicked()
{
    ClickFeedback::Sound();
    StopCollapReload();
    if (!_uiManager)
        return;
    if (auto* settings = _uiManager->ShowPopup<SettingsPopup>())
        settings->SubscribeCallback([] {
            if (AdsManager::instance)
                AdsManager::instance->HideMRECs();
        });
}

void AlbumRecordScreen::OnBackButtonClicked()
{
    if (_uiManager)
        _uiManager->ShowScreen<ScreenAR>();
    ClickFeedback::Sound();
    StopCollapReload();
    if (AdsManager::instance)
        AdsManager::instance->HideMRECs();
    OnHide();
    if (AdsManager::instance)
        AdsManager::instance->ShowAdUnit([] { }, "back_click", { .canShowNative = false });
}
