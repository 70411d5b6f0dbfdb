/*
 * Builds a sound board row and handles its taps. Build creates the graphics, then SetData binds an
 * entry and a callback, and may be called again to reuse the row. A tap on an unlocked entry
 * reaches the callback by way of the ad manager, while a locked entry needs a reward first. The
 * row keeps no lock state of its own: it asks the entry and the user record each time.
 */
#include "app/soundboard/MusicPlayerItem.h"

#include "app/ads/AdsManager.h"
#include "app/data/DataManager.h"
#include "app/data/UserData.h"
#include "app/shell/RoundedBox.h"
#include "app/shell/UiBuild.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/Text.h"

namespace MusicPlayerSpace {

namespace {

constexpr float kRowWidth = 1000;
constexpr float kRowHeight = 150;

UserData* User()
{
    auto* data = DataManager::Find();
    return data ? data->GetData<UserData>() : nullptr;
}

} // namespace

// The entry's own flag is checked first, so such entries work without user data. With no user
// record, the others count as locked.
bool IsEntryUnlocked(const AudioClipContent& content)
{
    if (content.IsUnlocked)
        return true;
    auto* user = User();
    return user && user->IsUnlockedMusicPlayer(content.Id);
}

bool MusicPlayerItem::_isUnlocked() const { return _content && IsEntryUnlocked(*_content); }

// One-way: passing false, or having no entry bound, changes nothing.
void MusicPlayerItem::_isUnlocked(bool unlocked)
{
    if (!unlocked || !_content)
        return;
    if (auto* user = User())
        user->UnlockMusicPlayer(_content->Id);
}

void MusicPlayerItem::SetData(const AudioClipContent& content, OnSelect onMusicItemClicked)
{
    // Set before the badge is updated, because _isUnlocked() reads it.
    _content = content;
    if (auto* icon = _iconImage.Get())
        icon->SetSprite(content.Icon);
    if (auto* name = _nameText.Get())
        name->SetText(content.Name);
    if (auto* badge = _adGo.Get())
        badge->SetActive(!_isUnlocked());
    // Replaced on each call, and the single listener reaches it through Choose, so a reused row
    // calls the newest callback.
    _onSelect = std::move(onMusicItemClicked);
    // A row reused for other entries keeps its one listener.
    if (auto* button = _selectButton.Get(); button && !_listening) {
        button->onClick.RemoveAllListeners();
        Own(button->onClick.AddListener([this] { OnSelectButtonClicked(); }));
        _listening = true;
    }
}

void MusicPlayerItem::Selected(bool selected)
{
    if (auto* bg = _bgImage.Get())
        bg->SetColor(selected ? kSelectedColor : kNormalColor);
}

void MusicPlayerItem::OnSelectButtonClicked()
{
    if (!_content)
        return;
    if (!_isUnlocked()) {
        if (!AdsManager::Find()) {
            wp::Log::Warning("Sound board: no ad manager, {} stays locked", _content->Name);
            return;
        }
        // Only the reward unlocks; a closed or missing ad leaves the entry as it was.
        AdsManager::Get().ShowRewardVideo(WhileAlive([this] {
            // The unlock is stored before Choose runs, so the callback already finds the entry
            // unlocked.
            _isUnlocked(true);
            if (auto* badge = _adGo.Get())
                badge->SetActive(false);
            Choose();
        }));
        return;
    }
    // Unlike the reward path, a missing ad manager does not block the choice here: the callback
    // then runs at once.
    auto choose = WhileAlive([this] { Choose(); });
    if (auto* ads = AdsManager::Find())
        ads->ShowAdUnit(choose, "select_sound");
    else
        choose();
}

void MusicPlayerItem::Choose()
{
    if (_onSelect)
        _onSelect(this);
}

wp::Object* MusicPlayerItem::Build(wp::Runtime& runtime, wp::Object* parent)
{
    wp::Object* root = runtime.CreateObject("_itemTemplate", parent);
    UiBuild::PlaceTopLeft(root, 0, 0, kRowWidth, kRowHeight);
    // A list that controls its rows' heights reads these preferred sizes, not the rectangle placed
    // above.
    auto* layout = root->AddComponent<wp::LayoutElement>();
    layout->SetPreferredWidth(kRowWidth);
    layout->SetPreferredHeight(kRowHeight);
    auto* item = root->AddComponent<MusicPlayerItem>();

    // White card tinted by the highlight colour; the whole card is the touch target.
    wp::Object* bg = UiBuild::Child(root, "_bgImage");
    auto card = RoundedBox::Texture(static_cast<int>(kRowWidth), static_cast<int>(kRowHeight), 36, 0xffffff, 0xf1ecfa,
        0xd9cff0, 4, 8);
    item->_selectButton = UiBuild::AddBackgroundButton(bg, card);
    // AddBackgroundButton has just added this image to bg; Selected recolours it.
    item->_bgImage = bg->GetComponent<wp::Image>();

    item->_iconImage = UiBuild::AddPicture(root, "_iconImage", 20, 15, 120, 120, "");
    item->_nameText = UiBuild::AddLabel(root, "_nameText", 170, 15, 680, 120, "", 50, 32, UiBuild::Hex(0x2b2140),
        wp::TextAnchor::MiddleLeft);

    wp::Object* badge = UiBuild::Child(root, "_adGo");
    // Spans x 870 to 966, clear of the name that ends at 850, and y = 27 centres 96 in the height
    // of 150.
    UiBuild::PlaceTopLeft(badge, kRowWidth - 130, 27, 96, 96);
    UiBuild::AddImage(badge, "icon_ad");
    UiBuild::ClickThrough(badge);
    item->_adGo = badge;
    return root;
}

} // namespace MusicPlayerSpace
