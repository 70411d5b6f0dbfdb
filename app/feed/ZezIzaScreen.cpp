/*
 * Runs the video feed: fills a grid of cells from the config table, switches between the list and
 * the player, and stores unlocks. A press on a cell and a next or previous step both lead to
 * ShowSubContent, which hands the player its source and, when the video is not available yet,
 * requests it and shows the waiting notice. OnDownloaded ends that wait if the same video is still
 * wanted. _currentVideoPlayingIndex keeps the place in the table, and _waitingFor names the
 * awaited video. A locked record reached by stepping goes through UnlockVideoPopup first.
 */
#include "app/feed/ZezIzaScreen.h"

#include "app/ads/AdsManager.h"
#include "app/data/DataManager.h"
#include "app/data/UserData.h"
#include "app/data/ZezIzaVideoConfigSO.h"
#include "app/feed/UnlockVideoPopup.h"
#include "app/feed/ZezIzaUIItem.h"
#include "app/services/SettingsPopup.h"
#include "app/shell/ClickFeedback.h"
#include "app/shell/UIManager.h"
#include "app/shell/UiBuild.h"
#include "app/video/DownloadManager.h"
#include "app/video/VideoController.h"
#include "app/video/VideoPlayContent.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/media/VideoClip.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"

#include <algorithm>

void ZezIzaScreen::OnInit(UIManager* uiManager)
{
    ScreenBase::OnInit(uiManager);
    auto bind = [this](wp::Button* button, void (ZezIzaScreen::*handler)()) {
        if (!button)
            return;
        button->onClick.RemoveAllListeners();
        Own(button->onClick.AddListener([this, handler] { (this->*handler)(); }));
    };
    bind(_btnBack.Get(), &ZezIzaScreen::ClickBack);
    bind(_btnSetting.Get(), &ZezIzaScreen::ClickSetting);
    // This cell is only the pattern and marks where the list is: LoadListVideo takes its parent
    // but never puts it in _videoList.
    if (_cellItem && _cellItem->GetObject()->ActiveSelf())
        _cellItem->GetObject()->SetActive(false);
    if (_subContentController)
        _subContentController->Init({ [this] { NextVideo(); }, [this] { PrevVideo(); },
            [this] { ShowMainContent(); } });
    LoadListVideo();
}

void ZezIzaScreen::OnShow()
{
    // The feed carries no ads: the home screen's MREC would sit over the list.
    if (auto* ads = AdsManager::Find())
        ads->HideMRECs();
    ScreenBase::OnShow();
    // Run again on each show so the cells reflect the current table; cells made earlier are
    // reused, not cloned again.
    LoadListVideo();
    ShowMainContent();
    if (auto* scroll = _scrollList.Get()) {
        scroll->StopMovement();
        scroll->SetVerticalNormalizedPosition(1);
    }
}

void ZezIzaScreen::OnHide()
{
    // Read before the base class hides the screen, so the answer cannot be changed by what the
    // base does.
    const bool playing = IsShowingPlayer();
    ScreenBase::OnHide();
    if (playing) {
        if (_subContentController && _subContentController->VideoController())
            _subContentController->VideoController()->ReleaseVideo();
        // Besides bringing the list back this clears _waitingFor, so a download that finishes
        // later cannot start playback on a hidden screen.
        ShowMainContent();
    }
}

ZezIzaVideoConfigSO* ZezIzaScreen::Table() const
{
    return DataManager::Find() ? DataManager::Find()->GetConfig<ZezIzaVideoConfigSO>() : nullptr;
}

// Searches by the record's Index field, not by its position, and returns the first match or null.
// The pointer refers into the table's own list, so callers that keep the record for later copy it.
const ZezIzaVideoConfigItem* ZezIzaScreen::Find(int index) const
{
    auto* table = Table();
    if (!table)
        return nullptr;
    for (const auto& record : table->DataList)
        if (record.Index == index)
            return &record;
    return nullptr;
}

void ZezIzaScreen::BindItem(ZezIzaUIItem* item)
{
    // The items live under this screen, so the screen owns their handlers.
    if (auto* play = item->_btnPlay.Get()) {
        play->onClick.RemoveAllListeners();
        Own(play->onClick.AddListener([this, item] { ClickVideoItem(item); }));
    }
    if (auto* unlock = item->_btnUnlock.Get()) {
        unlock->onClick.RemoveAllListeners();
        Own(unlock->onClick.AddListener([this, item] { ClickUnlockVideoItem(item); }));
    }
}

// The cells form a pool that only grows. With 3 cells and 5 records two are cloned; with 5 cells
// and 2 records the last three are given null data.
void ZezIzaScreen::LoadListVideo()
{
    auto* table = Table();
    const size_t count = table ? table->DataList.size() : 0;
    wp::Object* listParent = _cellItem ? _cellItem->GetObject()->Parent() : nullptr;
    while (_videoList.size() < count && listParent && _cellTemplate) {
        wp::Object* copy = _cellTemplate.Clone(GetRuntime(), listParent);
        auto* item = copy ? copy->GetComponent<ZezIzaUIItem>() : nullptr;
        // Without this exit a failed clone would loop for ever, since _videoList would never reach
        // count.
        if (!item)
            break;
        BindItem(item);
        _videoList.push_back(item);
    }
    for (size_t i = 0; i < _videoList.size(); ++i) {
        ZezIzaUIItem* item = _videoList[i];
        item->SetData(i < count ? &table->DataList[i] : nullptr);
        // Safe to repeat on each reload, because EnsureDownload drops names that are still
        // pending.
        if (item->Data() && !item->IsDownloaded())
            EnsureDownload(item->Data()->Name);
    }
    LayoutCells();
}

void ZezIzaScreen::LayoutCells()
{
    wp::Object* listParent = _cellItem ? _cellItem->GetObject()->Parent() : nullptr;
    if (!listParent)
        return;
    // Guards the division and remainder below against a column count of zero.
    const int columns = std::max(1, _columns);
    int shown = 0;
    for (auto* item : _videoList) {
        if (!item->GetObject()->ActiveSelf())
            continue;
        // shown counts active cells only, so hidden ones leave no holes. With three columns the
        // fifth active cell has shown = 4 and lands in column 1, row 1.
        const int column = shown % columns, row = shown / columns;
        UiBuild::PlaceTopLeft(item->GetObject(), _listPadding + column * (ZezIzaUIItem::kWidth + _cellGapX),
            _listPadding + row * (ZezIzaUIItem::kHeight + _cellGapY), ZezIzaUIItem::kWidth, ZezIzaUIItem::kHeight);
        ++shown;
    }
    // Rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (shown + columns - 1) / columns;
    wp::Transform& t = listParent->GetTransform();
    // Three rows need two gaps between them. The max keeps an empty list from subtracting a gap,
    // leaving just the two paddings.
    t.sizeDelta.y = 2 * _listPadding + rows * ZezIzaUIItem::kHeight + std::max(0, rows - 1) * _cellGapY;
}

void ZezIzaScreen::ShowMainContent()
{
    _waitingFor.clear();
    if (auto* waiting = _goWaitingDownload.Get())
        waiting->SetActive(false);
    if (auto* main = _goMainContent.Get())
        main->SetActive(true);
    if (auto* sub = _goSubContent.Get())
        sub->SetActive(false);
}

bool ZezIzaScreen::IsShowingPlayer() const { return _goSubContent && _goSubContent->ActiveSelf(); }

// Does not touch _currentVideoPlayingIndex: Move and PlayUnlocked have already stepped it, and the
// callers that jump to a record set it themselves.
void ZezIzaScreen::ShowSubContent(const ZezIzaVideoConfigItem& record)
{
    if (auto* main = _goMainContent.Get())
        main->SetActive(false);
    VideoController* controller = _subContentController ? _subContentController->VideoController() : nullptr;
    const bool available = ZezIzaUIItem::IsAvailable(record);
    if (controller) {
        // A record with a LocalClip plays from the content folder; otherwise its Name is the
        // source, the same string used to request the download.
        if (!record.LocalClip.empty())
            controller->SetClip(wp::VideoClip { GetRuntime().GetPaths().contentPath / "videos" / record.LocalClip });
        else
            controller->SetUrl(record.Name);
    }
    // An available video clears any earlier wait. If A is awaited and the user moves on to B, the
    // arrival of A no longer matches and does not replace B.
    _waitingFor = available ? std::string() : record.Name;
    if (!available)
        EnsureDownload(record.Name);
    if (auto* waiting = _goWaitingDownload.Get())
        waiting->SetActive(!available);
    if (auto* sub = _goSubContent.Get())
        sub->SetActive(true);
    wp::Log::Debug("===dev log play video index {}", record.Index);
    if (_subContentController)
        _subContentController->PlayVideo();
}

void ZezIzaScreen::ClickBack()
{
    ClickFeedback::Play();
    OnHide();
    if (_uiManager)
        _uiManager->ShowHomeScreen();
}

void ZezIzaScreen::ClickSetting()
{
    ClickFeedback::Play();
    if (_uiManager)
        _uiManager->ShowPopup<SettingsPopup>();
}

void ZezIzaScreen::ClickVideoItem(ZezIzaUIItem* item)
{
    ClickFeedback::Play();
    HandleClickPlayVideo(item);
}

void ZezIzaScreen::Unlock(int index)
{
    auto* user = DataManager::Find() ? DataManager::Find()->GetData<UserData>() : nullptr;
    if (!user)
        return;
    auto& unlocked = user->UserSaveData().UnlockedVideo;
    // An index already stored is neither added twice nor saved again.
    if (std::find(unlocked.begin(), unlocked.end(), index) != unlocked.end())
        return;
    unlocked.push_back(index);
    user->SaveData();
}

void ZezIzaScreen::ClickUnlockVideoItem(ZezIzaUIItem* item)
{
    ClickFeedback::Play();
    if (!item || !item->Data())
        return;
    // The unlock is stored first, then the cell is updated, then the video opens; pressing the
    // cell's own button does not bring up the popup.
    Unlock(item->Data()->Index);
    item->Unlock();
    HandleClickPlayVideo(item);
}

void ZezIzaScreen::HandleClickPlayVideo(ZezIzaUIItem* item)
{
    if (!item || !item->Data())
        return;
    // Copied so that the index stored after ShowSubContent does not depend on the cell still
    // holding the same record.
    const ZezIzaVideoConfigItem record = *item->Data();
    ShowSubContent(record);
    _currentVideoPlayingIndex = record.Index;
}

void ZezIzaScreen::Step(Direction direction)
{
    auto* table = Table();
    if (!table || table->DataList.empty())
        return;
    // Relies on the table being in Index order, starting at 0 with the highest last. If the last
    // Index is 9, forward from 9 gives 0 and backward from 0 gives 9. A gap in the numbers is not
    // skipped: Find returns null there and the caller logs it and stops.
    const int last = table->DataList.back().Index;
    if (direction == Direction::Forward)
        _currentVideoPlayingIndex = _currentVideoPlayingIndex + 1 > last ? 0 : _currentVideoPlayingIndex + 1;
    else
        _currentVideoPlayingIndex = _currentVideoPlayingIndex == 0 ? last : _currentVideoPlayingIndex - 1;
}

void ZezIzaScreen::LogNotFound(Direction direction)
{
    wp::Log::Error("{}", direction == Direction::Forward ? "===dev log next video not found!"
                                                         : "===dev log prev video not found!");
}

void ZezIzaScreen::Move(Direction direction)
{
    const bool forward = direction == Direction::Forward;
    // The index moves before the lock is checked and is not moved back. From 3, with 4 locked,
    // closing the popup and pressing next again tries 5.
    Step(direction);
    const ZezIzaVideoConfigItem* found = Find(_currentVideoPlayingIndex);
    if (!found) {
        LogNotFound(direction);
        return;
    }
    const ZezIzaVideoConfigItem record = *found;
    if (ZezIzaUIItem::IsLocked(record)) {
        // The current video goes on under the popup; the index already points at this one.
        auto* popup = _uiManager ? _uiManager->ShowPopup<UnlockVideoPopup>() : nullptr;
        if (!popup)
            return;
        popup->SetVideoData(record);
        // forward is captured by value, so a skip goes on in the direction of the press that
        // opened the popup.
        popup->SetCallback(WhileAlive([this, forward] { forward ? PlayNextUnlockedVideo() : PlayPrevUnlockedVideo(); }),
            WhileAlive([this, record] { UnlockAndPlayVideo(record); }));
        return;
    }
    ShowSubContent(record);
}

void ZezIzaScreen::NextVideo() { Move(Direction::Forward); }

void ZezIzaScreen::PrevVideo() { Move(Direction::Backward); }

void ZezIzaScreen::PlayUnlocked(Direction direction)
{
    // Looks at the table's mark only, so videos the user unlocked are passed over too; after ten
    // steps the one reached plays whatever its mark.
    for (int counter = -10;; ++counter) {
        const ZezIzaVideoConfigItem* record = Find(_currentVideoPlayingIndex);
        if (!record) {
            LogNotFound(direction);
            return;
        }
        // counter rises by one per step, so at most eleven records are looked at, the starting one
        // included, and a table with every record marked still ends the loop. Starting on 4 with 4
        // and 5 marked and 6 not, 6 plays after two steps.
        if (counter == 0 || !record->IsLock) {
            ShowSubContent(*record);
            return;
        }
        Step(direction);
    }
}

void ZezIzaScreen::PlayNextUnlockedVideo() { PlayUnlocked(Direction::Forward); }

void ZezIzaScreen::PlayPrevUnlockedVideo() { PlayUnlocked(Direction::Backward); }

void ZezIzaScreen::UnlockAndPlayVideo(const ZezIzaVideoConfigItem& record)
{
    auto* user = DataManager::Find() ? DataManager::Find()->GetData<UserData>() : nullptr;
    const auto* unlocked = user ? &user->UserSaveData().UnlockedVideo : nullptr;
    // The list is reloaded only when the unlock is new, so its cell shows the change. Without user
    // data nothing is stored, yet the video still plays.
    if (unlocked && std::find(unlocked->begin(), unlocked->end(), record.Index) == unlocked->end()) {
        Unlock(record.Index);
        LoadListVideo();
    }
    ShowSubContent(record);
    _currentVideoPlayingIndex = record.Index;
}

void ZezIzaScreen::EnsureDownload(const std::string& name)
{
    DownloadManager* store = DownloadManager::Find();
    // The store is checked first, so a name is not recorded as pending when nobody can answer it.
    // insert reports false for a name already pending, which keeps it to one request at a time.
    if (!store || !_requested.insert(name).second)
        return;
    // Joins the background fetch when it is still running, or asks again when it failed.
    store->DownloadVideo(name, WhileAlive([this, name](bool ok) { OnDownloaded(name, ok); }),
        DownloadManager::FeedTimeoutSeconds);
}

void ZezIzaScreen::OnDownloaded(const std::string& name, bool ok)
{
    // Erased on failure as well as success, so a later reload or play can ask for the name again.
    _requested.erase(name);
    for (auto* item : _videoList)
        if (item->Data() && item->Data()->Name == name)
            item->RefreshDownloadState();
    // The cells are refreshed either way, but playback starts only if the download worked, the
    // player is open and this is still the awaited video.
    if (!ok || _waitingFor != name || !IsShowingPlayer())
        return;
    _waitingFor.clear();
    if (auto* waiting = _goWaitingDownload.Get())
        waiting->SetActive(false);
    if (_subContentController && _subContentController->VideoController()) {
        _subContentController->VideoController()->SetUrl(name);
        _subContentController->PlayVideo();
    }
}
