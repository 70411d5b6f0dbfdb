#include "app/call/CallUIItem.h"

#include "app/data/DataManager.h"
#include "app/data/UserData.h"
#include "app/shell/RoundedBox.h"
#include "app/shell/UiBuild.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace {

bool IsUnlockedByAd(int index)
{
    auto* user = DataManager::EnsureInstance()->GetData<UserData>();
    if (!user)
        return false;
    const auto& unlocked = user->UserSaveData().UnlockedCallCharacter;
    return std::find(unlocked.begin(), unlocked.end(), index) != unlocked.end();
}

void Bind(wp::Button* button, CallUIItem* item, CallUIItem::RowAction action)
{
    if (!button)
        return;
    button->onClick.RemoveAllListeners();
    if (!action)
        return;
    item->Own(button->onClick.AddListener([item, action = std::move(action)] { action(item); }));
}

// A caption pill for a button: the icon's label under it reads better than an icon alone.
wp::Object* Pill(wp::Object* parent, const std::string& name, const std::shared_ptr<wp::GeneratedTexture>& texture,
    const std::string& key, float x, float y)
{
    wp::Object* pill = UiBuild::Child(parent, name);
    UiBuild::PlaceTopLeft(pill, x, y, 200, 64);
    pill->AddComponent<wp::Image>()->SetTexture(texture);
    UiBuild::ClickThrough(pill);
    wp::Object* label = UiBuild::Child(pill, "Label");
    UiBuild::FitText(UiBuild::AddLocalizedText(label, key, 36, UiBuild::Hex(0xffffff)), 24);
    return pill;
}

} // namespace

bool CallUIItem::IsLocked(const CallVideoConfigItem& data) { return data.IsLock && !IsUnlockedByAd(data.Index); }

void CallUIItem::SetData(const CallVideoConfigItem* data, RowAction onClick, RowAction onUnlocked)
{
    if (!data) {
        GetObject()->SetActive(false);
        return;
    }
    GetObject()->SetActive(true);
    _cachedData = *data;
    if (_imgAvatar)
        _imgAvatar->SetSprite(data->Avatar);
    if (_txtName)
        _txtName->SetText(data->Name);
    ShowLock(IsLocked(*data));
    Bind(_btnCall.Get(), this, std::move(onClick));
    Bind(_btnUnlock.Get(), this, std::move(onUnlocked));
}

void CallUIItem::Refresh()
{
    // The same rule as SetData: a caller that was never marked locked stays free.
    if (_cachedData)
        ShowLock(IsLocked(*_cachedData));
}

void CallUIItem::Unlock() { ShowLock(false); }

bool CallUIItem::IsLockShown() const { return _goLock && _goLock->ActiveSelf(); }

void CallUIItem::ShowLock(bool show)
{
    if (_goLock)
        _goLock->SetActive(show);
}

CallUIItem::Look CallUIItem::MakeLook()
{
    Look look;
    RoundedBox card;
    card.width = static_cast<int>(kWidth);
    card.height = static_cast<int>(kHeight);
    card.radius = 48;
    card.top = UiBuild::Hex(0xffffff);
    card.bottom = UiBuild::Hex(0xf1ecff);
    card.outline = UiBuild::Hex(0x7e57c2);
    card.outlineWidth = 5;
    card.shade = 12;
    look.card = card.Render();

    RoundedBox shade = card;
    shade.top = UiBuild::Hex(0x2b2140, 0.30f);
    shade.bottom = UiBuild::Hex(0x2b2140, 0.42f);
    shade.outline = {};
    shade.outlineWidth = 0;
    shade.shade = 0;
    look.lockShade = shade.Render();

    RoundedBox pill;
    pill.width = 200;
    pill.height = 64;
    pill.radius = 32;
    pill.top = UiBuild::Hex(0x5ccc5c);
    pill.bottom = UiBuild::Hex(0x2e9e3e);
    pill.outline = UiBuild::Hex(0xffffff);
    pill.outlineWidth = 4;
    look.callPill = pill.Render();
    pill.top = UiBuild::Hex(0xffb300);
    pill.bottom = UiBuild::Hex(0xf57c00);
    look.unlockPill = pill.Render();
    return look;
}

wp::Object* CallUIItem::Build(wp::Object* parent, const Look& look)
{
    wp::Object* row = UiBuild::Child(parent, "_cellItem");
    UiBuild::PlaceTopLeft(row, 0, 0, kWidth, kHeight);
    auto* size = row->AddComponent<wp::LayoutElement>();
    size->SetPreferredWidth(kWidth);
    size->SetPreferredHeight(kHeight);
    auto* item = row->AddComponent<CallUIItem>();

    wp::Object* card = UiBuild::Child(row, "Card");
    card->AddComponent<wp::Image>()->SetTexture(look.card);

    wp::Object* avatar = UiBuild::Child(row, "_imgAvatar");
    UiBuild::PlaceTopLeft(avatar, 28, 15, 186, 186);
    item->_imgAvatar = UiBuild::AddImage(avatar, "");
    UiBuild::ClickThrough(avatar);

    wp::Object* name = UiBuild::Child(row, "_txtName");
    UiBuild::PlaceTopLeft(name, 250, 20, 480, kHeight - 40);
    item->_txtName = UiBuild::AddText(name, "", 62, UiBuild::Hex(0x2b2140), wp::TextAnchor::MiddleLeft);
    UiBuild::FitText(item->_txtName.Get(), 40);

    constexpr float kButtonX = kWidth - 28 - 200;
    wp::Object* call = UiBuild::Child(row, "_btnCall");
    UiBuild::PlaceTopLeft(call, kButtonX + 30, 8, 140, 140);
    item->_btnCall = UiBuild::AddButton(call, "btn_video_call");
    Pill(row, "CallLabel", look.callPill, "call_button", kButtonX, 142);

    // Over the whole card: the shade takes the touches meant for the call button beneath it.
    wp::Object* lock = UiBuild::Child(row, "_goLock");
    lock->AddComponent<wp::Image>()->SetTexture(look.lockShade);
    wp::Object* lockIcon = UiBuild::Child(lock, "Icon");
    UiBuild::PlaceTopLeft(lockIcon, 150, 108, 100, 100);
    UiBuild::AddImage(lockIcon, "icon_lock");
    UiBuild::ClickThrough(lockIcon);
    wp::Object* unlock = UiBuild::Child(lock, "_btnUnlock");
    UiBuild::PlaceTopLeft(unlock, kButtonX + 30, 8, 140, 140);
    item->_btnUnlock = UiBuild::AddButton(unlock, "btn_video_call_ad");
    Pill(lock, "UnlockLabel", look.unlockPill, "call_unlock", kButtonX, 142);
    item->_goLock = lock;
    return row;
}
