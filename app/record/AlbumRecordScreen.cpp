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

#include <algorithm>
#include <cmath>
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTweens.h"

namespace {

// How far beyond the view, in rows, stills are decoded ahead of a scroll.
constexpr float kRowsAhead = 1.5f;

void StopCollapReload()
{
    MRECCollapManager::Get().StopReloadCollap();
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
    bind(_backButton.Get(), &AlbumRecordScreen::OnBackButtonClicked);
    bind(_settingButton.Get(), &AlbumRecordScreen::OnSettingButtonClicked);
    bind(_showButton.Get(), &AlbumRecordScreen::OnShowButtonClicked);
    if (_notiPanel)
        _notiPanel->SetAlpha(0);
    OfferShow(false);
}

void AlbumRecordScreen::OnShow()
{
    ScreenBase::OnShow();
    MRECCollapManager::Get().ShowCollap();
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
    _slots.clear();
    for (const auto& record : data) {
        wp::Object* copy = _recordVideoItemTemplate.Clone(GetRuntime(), _content.Get());
        auto* item = copy ? copy->GetComponent<RecordVideoItem>() : nullptr;
        if (!item)
            continue;
        item->_album = { [this](const std::filesystem::path& copy) { ShowNotificationDownloadedSuccess(copy); } };
        _items.push_back(item);
        item->SetData(record, [this](const RecordData& clip) { OnSelectVideo(clip); });
    }
    _slots.resize(_items.size());
    // The rows' places now rather than after this frame, so the first stills are on their way
    // while the album's first frame shows the placeholders.
    wp::UiSystem::Install(GetRuntime()).ForceRebuildLayoutImmediate(*_content.Get());
    PlaceStills();
}

void AlbumRecordScreen::RequestStill(size_t index, int width, int height)
{
    if (index >= _items.size() || index >= _slots.size())
        return;
    if (!_stills)
        _stills = std::make_unique<wp::VideoThumbnailer>(GetRuntime().Dispatcher());
    // The thumbnailer is replaced together with the items, so an item named here is alive when
    // its still arrives.
    StillSlot& slot = _slots[index];
    if (slot.request)
        _stills->Cancel(slot.request);
    slot.request = _stills->Request(
        _items[index]->_recordData.Path,
        [this, index](wp::VideoStillResult still) {
            _slots[index].request = 0;
            _slots[index].failed = !still;
            if (still)
                _items[index]->ShowStill(*still);
            _placeStills = true;
        },
        width, height);
}

size_t AlbumRecordScreen::StillBytes() const
{
    size_t bytes = 0;
    for (const auto* item : _items)
        bytes += item->StillBytes();
    return bytes;
}

size_t AlbumRecordScreen::StillsDecoding() const
{
    return static_cast<size_t>(std::count_if(_slots.begin(), _slots.end(), [](const StillSlot& s) { return s.request != 0; }));
}

void AlbumRecordScreen::LateUpdate()
{
    if (_items.empty() || !_content)
        return;
    // Only a scroll, a new window size or a still that came in changes what is wanted.
    const float at = wp::RectTransformUtility::CanvasRect(*_content.Get()).y;
    const float scale = wp::UiSystem::Install(GetRuntime()).ScaleFactor();
    if (_placeStills || at != _placedAt || scale != _placedScale)
        PlaceStills();
}

void AlbumRecordScreen::PlaceStills()
{
    _placeStills = false;
    if (_items.empty() || !_content || !_content->Parent())
        return;
    auto& ui = wp::UiSystem::Install(GetRuntime());
    const float scale = ui.ScaleFactor();
    _placedAt = wp::RectTransformUtility::CanvasRect(*_content.Get()).y;
    _placedScale = scale;
    // The scroll view's viewport is the content's parent.
    const wp::Rect view = wp::RectTransformUtility::CanvasRect(*_content->Parent());
    if (view.h <= 0 || scale <= 0)
        return;

    // Rows in reach: those that meet the view widened by a row and a half on either side.
    std::vector<float> distance(_items.size());
    std::vector<size_t> wanted;
    for (size_t i = 0; i < _items.size(); ++i) {
        const wp::Rect row = wp::RectTransformUtility::CanvasRect(*_items[i]->GetObject());
        const float reach = row.h * kRowsAhead;
        const float above = view.y - (row.y + row.h);
        const float below = row.y - (view.y + view.h);
        distance[i] = std::max({ above, below, 0.f });
        const bool near = distance[i] <= reach;
        StillSlot& slot = _slots[i];
        if (!near) {
            if (slot.request) {
                _stills->Cancel(slot.request);
                slot.request = 0;
            }
            continue;
        }
        // A still made for another window size is made again, sharp at the new one.
        if (!slot.request && !slot.failed && (!_items[i]->HasStill() || slot.scale != scale))
            wanted.push_back(i);
    }
    // The rows in the view first, then the nearest beyond it.
    std::stable_sort(wanted.begin(), wanted.end(), [&](size_t a, size_t b) { return distance[a] < distance[b]; });
    for (size_t i : wanted) {
        auto* item = _items[i];
        wp::Object* box = item->_previewImage ? item->_previewImage->GetObject() : item->GetObject();
        const wp::Rect shown = wp::RectTransformUtility::CanvasRect(*box);
        // The picture box in screen pixels: the still is decoded to fit it, never larger.
        const int width = std::max(1, static_cast<int>(std::lround(shown.w * scale)));
        const int height = std::max(1, static_cast<int>(std::lround(shown.h * scale)));
        RequestStill(i, width, height);
        _slots[i].scale = scale;
    }

    // Over the budget, the stills farthest from the view go first; rows in reach keep theirs.
    size_t bytes = StillBytes();
    if (bytes <= _stillBudget)
        return;
    std::vector<size_t> held;
    for (size_t i = 0; i < _items.size(); ++i)
        if (_items[i]->HasStill() && distance[i] > 0)
            held.push_back(i);
    std::sort(held.begin(), held.end(), [&](size_t a, size_t b) { return distance[a] > distance[b]; });
    for (size_t i : held) {
        if (bytes <= _stillBudget)
            break;
        const wp::Rect row = wp::RectTransformUtility::CanvasRect(*_items[i]->GetObject());
        if (distance[i] <= row.h * kRowsAhead)
            break;
        bytes -= _items[i]->StillBytes();
        _items[i]->ReleaseStill();
    }
}

void AlbumRecordScreen::OnSelectVideo(const RecordData& data)
{
    OnHide();
    if (!_uiManager)
        return;
    if (auto* viewer = _uiManager->ShowScreen<RecordShowerScreen>())
        viewer->SetData(data, [ui = _uiManager] { ui->ShowScreen<AlbumRecordScreen>(); });
}

void AlbumRecordScreen::ShowNotificationDownloadedSuccess(const std::filesystem::path& saved)
{
    if (!_notiPanel)
        return;
    _saved = saved;
    // Only where the phone can show a file; the note takes touches just while it offers that.
    OfferShow(!saved.empty() && GetRuntime().GetServices().Find<wp::SystemOpener>());
    wp::Object* panel = _notiPanel->GetObject();
    _notiScale.Kill();
    _notiFade.Kill();
    wp::KillTweens(panel);
    panel->GetTransform().localScale = { 0, 0, 0 };
    _notiPanel->SetAlpha(1);
    _notiScale = wp::DOScale(panel, 1.f, 0.5f);
    // The fade starts 1 s after the growth began.
    _notiFade = wp::DOFade(_notiPanel.Get(), 0.f, 1.f).SetDelay(1.f).OnComplete([this] { OfferShow(false); });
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
    if (auto* opener = GetRuntime().GetServices().Find<wp::SystemOpener>(); opener && !_saved.empty())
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
            if (auto* ads = AdsManager::Find())
                ads->HideMRECs();
        });
}

void AlbumRecordScreen::OnBackButtonClicked()
{
    if (_uiManager)
        _uiManager->ShowScreen<ScreenAR>();
    ClickFeedback::Sound();
    StopCollapReload();
    if (auto* ads = AdsManager::Find())
        ads->HideMRECs();
    OnHide();
    if (auto* ads = AdsManager::Find())
        ads->ShowAdUnit([] { }, "back_click", { .canShowNative = false });
}
