/*
 * Fills one cell of the video list from a config record and builds the cell's object tree. SetData
 * keeps its own copy of the record, then sets picture, name, lock and download mark from it;
 * RefreshDownloadState can later be run alone, because it reads that copy. The static rules
 * IsLocked and IsAvailable look up the user save and the download store on each call, so their
 * answers follow the current state. Build creates the objects and stores them in the references
 * that the other methods test before use.
 */
#include "app/feed/ZezIzaUIItem.h"

#include "app/data/DataManager.h"
#include "app/data/UserData.h"
#include "app/shell/RoundedBox.h"
#include "app/shell/UiBuild.h"
#include "app/video/DownloadManager.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/Text.h"

#include <algorithm>

bool ZezIzaUIItem::IsLocked(const ZezIzaVideoConfigItem& record)
{
    // A record not marked as locked is open to everyone, so the user save is not consulted for it.
    if (!record.IsLock)
        return false;
    auto* data = DataManager::Find();
    auto* user = data ? data->GetData<UserData>() : nullptr;
    // Without user data nothing can prove an unlock, so a marked record stays locked.
    if (!user)
        return true;
    // Unlocks are stored by the record's Index, not by its name or its place in the list.
    const auto& unlocked = user->UserSaveData().UnlockedVideo;
    return std::find(unlocked.begin(), unlocked.end(), record.Index) == unlocked.end();
}

bool ZezIzaUIItem::IsAvailable(const ZezIzaVideoConfigItem& record)
{
    // A record with a local clip needs no store lookup, so it counts as available even when no
    // DownloadManager runs.
    if (!record.LocalClip.empty())
        return true;
    auto* store = DownloadManager::Find();
    // The store is asked with the raw Name; the text from DisplayName would not do, as it has lost
    // its extension and underscores.
    return store && store->IsFileExist(record.Name);
}

std::string ZezIzaUIItem::DisplayName(const std::string& clipName)
{
    std::string name = clipName;
    // Only the last extension goes: "my_cat.v2.mp4" becomes "my cat.v2". A dot in first place is
    // kept, so ".mp4" does not turn into an empty label.
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

void ZezIzaUIItem::SetData(const ZezIzaVideoConfigItem* record)
{
    if (!record) {
        _cachedData.reset();
        GetObject()->SetActive(false);
        return;
    }
    GetObject()->SetActive(true);
    // Copied before RefreshDownloadState runs below, which works from the copy and not from the
    // caller's pointer.
    _cachedData = *record;
    if (auto* thumb = _imgThumbnail.Get())
        thumb->SetSprite(record->Thumbnail);
    if (auto* name = _txtVideoName.Get())
        name->SetText(DisplayName(record->Name));
    ShowLock(IsLocked(*record));
    RefreshDownloadState();
}

// Changes only what is shown. The user save is not written here, so the next SetData decides again
// through IsLocked.
void ZezIzaUIItem::Unlock() { ShowLock(false); }

void ZezIzaUIItem::ShowLock(bool locked)
{
    if (auto* lock = _goLock.Get())
        lock->SetActive(locked);
    // The picture shows through the lock's shade, but the lock takes its touches: the play
    // button is not a control of the item while it is locked.
    if (auto* play = _btnPlay.Get())
        play->SetInteractable(!locked);
}

// The lock object's own active flag is the state; there is no second flag to keep in step. An item
// without a lock object reports unlocked.
bool ZezIzaUIItem::IsLock() const { return _goLock && _goLock->ActiveSelf(); }

void ZezIzaUIItem::RefreshDownloadState()
{
    _downloaded = _cachedData && IsAvailable(*_cachedData);
    // An item without a record shows no mark, since nothing is missing then.
    if (auto* mark = _goNotDownloaded.Get())
        mark->SetActive(_cachedData && !_downloaded);
}

wp::Object* ZezIzaUIItem::Build(wp::Runtime& runtime, wp::Object* parent)
{
    wp::Object* root = runtime.CreateObject("_cellItem", parent);
    UiBuild::PlaceTopLeft(root, 0, 0, kWidth, kHeight);
    auto* item = root->AddComponent<ZezIzaUIItem>();

    wp::Object* card = UiBuild::Child(root, "Card");
    UiBuild::PlaceTopLeft(card, 0, 0, kWidth, kThumbHeight);
    card->AddComponent<wp::Image>()->SetTexture(RoundedBox::Texture(static_cast<int>(kWidth), static_cast<int>(kThumbHeight),
        28, 0xffffff, 0xf1ecfa, 0xffffff, 8, 6));
    UiBuild::ClickThrough(card);

    wp::Object* thumb = UiBuild::Child(root, "_imgThumbnail");
    // Inset by 8 on each side, which leaves the card visible as a frame: the picture is 284 by
    // 517.
    UiBuild::PlaceTopLeft(thumb, 8, 8, kWidth - 16, kThumbHeight - 16);
    auto* image = UiBuild::AddImage(thumb, "", false);
    item->_imgThumbnail = image;
    auto* play = thumb->AddComponent<wp::Button>();
    play->SetTargetGraphic(image);
    item->_btnPlay = play;

    // Over the picture's lower edge: says the video is not here yet (it plays once it is).
    wp::Object* missing = UiBuild::Child(root, "_goNotDownloaded");
    // Spans y = 435 to 525, so its lower edge meets the picture's (8 + 517).
    UiBuild::PlaceTopLeft(missing, 8, kThumbHeight - 8 - 90, kWidth - 16, 90);
    UiBuild::AddFill(missing, UiBuild::Hex(0x2b2140, 0.78f));
    UiBuild::ClickThrough(missing);
    UiBuild::AddLocalizedLabel(missing, "Label", 10, 0, kWidth - 36, 90, "feed_not_downloaded", 32, 22,
        UiBuild::Hex(0xffffff));
    item->_goNotDownloaded = missing;

    // The lock covers the whole picture, so a tap on a locked video lands on it.
    wp::Object* lock = UiBuild::Child(root, "_goLock");
    UiBuild::PlaceTopLeft(lock, 8, 8, kWidth - 16, kThumbHeight - 16);
    auto* shade = UiBuild::AddFill(lock, UiBuild::Hex(0x1a1030, 0.55f));
    auto* unlock = lock->AddComponent<wp::Button>();
    unlock->SetTargetGraphic(shade);
    item->_btnUnlock = unlock;
    // Centred in the 284 wide lock: (284 - 150) / 2 leaves 67 on either side.
    UiBuild::AddPicture(lock, "Icon", (kWidth - 16 - 150) / 2, 150, 150, 150, "icon_lock");
    UiBuild::AddLocalizedLabel(lock, "Label", 10, 310, kWidth - 36, 60, "feed_locked", 40, 26, UiBuild::Hex(0xffffff));
    item->_goLock = lock;
    // Drawn over the lock's shade, so it reads on locked videos too.
    missing->SetSiblingIndex(lock->SiblingIndex() + 1);

    // The name may run 6 units past the cell on both sides. It starts at 539 and is 71 high, which
    // ends it exactly at kHeight.
    item->_txtVideoName = UiBuild::AddLabel(root, "_txtVideoName", -6, kThumbHeight + 6, kWidth + 12,
        kHeight - kThumbHeight - 6, "", 34, 22, UiBuild::Hex(0x2b2140));
    return root;
}
