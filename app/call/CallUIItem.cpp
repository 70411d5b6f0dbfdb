/*
 * Lays out one row of the call list and switches what it shows. MakeLook renders the textures,
 * Build assembles a row from them, and SetData then fills in a caller and binds the buttons.
 * Afterwards ShowLock, ShowScheduled and ShowConnecting change the row's state. The lock rules
 * over the other marks: showing it hides the clock and clears the planned and missed marks, so
 * marks have to be set after the lock.
 */
#include "app/call/CallUIItem.h"

#include "app/call/ClockIcon.h"

#include "app/data/DataManager.h"
#include "app/data/UserData.h"
#include "app/shell/LocalizeText.h"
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

// Without user data no caller counts as unlocked by an ad.
bool IsUnlockedByAd(int index)
{
    auto* user = DataManager::Get().GetData<UserData>();
    return user && user->IsCallCharacterUnlocked(index);
}

// Replaces whatever the button did before, so filling a row again does not make one tap act twice.
// An empty action leaves the button without a handler.
void Bind(wp::Button* button, CallUIItem* item, CallUIItem::RowAction action)
{
    if (!button)
        return;
    button->onClick.RemoveAllListeners();
    if (!action)
        return;
    // The handler holds a plain pointer to the item, which is why the item itself owns the
    // subscription.
    item->Own(button->onClick.AddListener([item, action = std::move(action)] { action(item); }));
}

// A caption pill for a button: the icon's label under it reads better than an icon alone.
wp::Object* Pill(wp::Object* parent, const std::string& name, const std::shared_ptr<wp::GeneratedTexture>& texture,
    const std::string& key, float x, float y)
{
    wp::Object* pill = UiBuild::Child(parent, name);
    UiBuild::PlaceTopLeft(pill, x, y, 200, 64);
    pill->AddComponent<wp::Image>()->SetTexture(texture);
    // Touches pass through the pill, so that the control around it gets them.
    UiBuild::ClickThrough(pill);
    wp::Object* label = UiBuild::Child(pill, "Label");
    UiBuild::FitText(UiBuild::AddLocalizedText(label, key, 36, UiBuild::Hex(0xffffff)), 24);
    return pill;
}

// The round icon with its caption pill under it, as one touch target: a person reads the green
// caption as part of the button and taps either. The target is 200 × 198 units, well past 48 dp.
wp::Button* CallControl(wp::Object* parent, const std::string& name, const std::string& sprite,
    const std::shared_ptr<wp::GeneratedTexture>& pill, const std::string& key, float x)
{
    wp::Object* control = UiBuild::Child(parent, name);
    // The pill starts at 134 and is 64 high, which gives 198. The icon is centred by 30 + 140 + 30
    // = 200, and its last 6 units lie under the pill.
    UiBuild::PlaceTopLeft(control, x, 8, 200, 198);
    // Nearly clear: a fully clear graphic takes no touches.
    UiBuild::AddFill(control, UiBuild::Hex(0xffffff, 0.001f));
    auto* button = control->AddComponent<wp::Button>();
    wp::Image* icon = UiBuild::AddPicture(control, "Icon", 30, 0, 140, 140, sprite);
    // The button's visual target is the icon, because the fill that takes the touches can hardly
    // be seen.
    button->SetTargetGraphic(icon);
    Pill(control, "Label", pill, key, 0, 134);
    return button;
}

} // namespace

// Both must hold: the table marks the caller as locked and no ad has unlocked it. For an unmarked
// caller the user data is not even read.
bool CallUIItem::IsLocked(const CallVideoConfigItem& data) { return data.IsLock && !IsUnlockedByAd(data.Index); }

void CallUIItem::SetData(const CallVideoConfigItem* data, RowAction onClick, RowAction onUnlocked)
{
    // No record hides the row and leaves the rest of it as it was.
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

// Changes only what is shown. The unlock has to be stored in UserData as well, or the next Refresh
// brings the lock back.
void CallUIItem::Unlock() { ShowLock(false); }

void CallUIItem::SetScheduleAction(RowAction onSchedule) { Bind(_btnSchedule.Get(), this, std::move(onSchedule)); }

// A planned call outranks a missed one: with "14:35" and missed both given, the time pill and the
// planned clock show and the missed pill stays hidden. Without a time the pill is hidden and its
// old text remains unseen.
void CallUIItem::ShowScheduled(const std::optional<std::string>& time, bool missed)
{
    if (_goScheduled)
        _goScheduled->SetActive(time.has_value());
    if (_txtScheduled && time)
        _txtScheduled->SetText(*time);
    if (_btnSchedule) {
        if (auto* image = _btnSchedule->GetObject()->GetComponent<wp::Image>())
            image->SetTexture(time ? _clockPlanned : _clock);
    }
    if (_goMissed)
        _goMissed->SetActive(missed && !time);
}

bool CallUIItem::IsScheduledShown() const { return _goScheduled && _goScheduled->ActiveSelf(); }

void CallUIItem::ShowConnecting(bool connecting)
{
    _connecting = connecting;
    wp::Object* call = _btnCall ? _btnCall->GetObject() : nullptr;
    // The path follows the names given in CallControl (the pill) and Pill (its text), both
    // "Label". Renaming either would leave the caption unchanged without an error.
    wp::Object* caption = call ? call->Find("Label/Label") : nullptr;
    if (auto* text = caption ? caption->GetComponent<LocalizeText>() : nullptr)
        text->SetKey(connecting ? "call_connecting" : "call_button");
}

bool CallUIItem::IsLockShown() const { return _goLock && _goLock->ActiveSelf(); }

void CallUIItem::ShowLock(bool show)
{
    if (_goLock)
        _goLock->SetActive(show);
    // A locked caller cannot be asked to call later.
    if (_btnSchedule)
        _btnSchedule->GetObject()->SetActive(!show);
    // Only locking clears the marks. Unlocking does not bring them back; that takes another
    // ShowScheduled, as in CallScreen::RefreshCallMarks.
    if (show)
        ShowScheduled(std::nullopt, false);
    // Under the lock's shade the call button shows, dimmed, but the unlock button takes the
    // touches: it is not a control of the row then.
    if (auto* call = _btnCall.Get())
        call->SetInteractable(!show);
}

CallUIItem::Look CallUIItem::MakeLook()
{
    const int w = static_cast<int>(kWidth);
    const int h = static_cast<int>(kHeight);
    Look look;
    look.card = RoundedBox::Texture(w, h, 48, 0xffffff, 0xf1ecff, 0x7e57c2, 5, 12);
    // Over the whole card, darker towards the bottom.
    RoundedBox shade { .width = w, .height = h, .radius = 48 };
    shade.top = UiBuild::Hex(0x2b2140, 0.30f);
    shade.bottom = UiBuild::Hex(0x2b2140, 0.42f);
    look.lockShade = shade.Render();
    // A radius of half the height makes fully round ends: 32 for a height of 64 here, 26 for 52 in
    // the pills below.
    look.callPill = RoundedBox::Texture(200, 64, 32, 0x5ccc5c, 0x2e9e3e, 0xffffff, 4);
    look.unlockPill = RoundedBox::Texture(200, 64, 32, 0xffb300, 0xf57c00, 0xffffff, 4);
    look.clock = ClockIcon::Texture(kClockSize, 0x9575cd, 0x5e35b1);
    look.clockPlanned = ClockIcon::Texture(kClockSize, 0xffb300, 0xf57c00);
    look.timePill = RoundedBox::Texture(124, 52, 26, 0xffb300, 0xf57c00, 0xffffff, 3);
    look.missedPill = RoundedBox::Texture(240, 52, 26, 0xef5350, 0xc62828, 0xffffff, 3);
    return look;
}

wp::Object* CallUIItem::Build(wp::Object* parent, const Look& look)
{
    wp::Object* row = UiBuild::Child(parent, "_cellItem");
    UiBuild::PlaceTopLeft(row, 0, 0, kWidth, kHeight);
    // The list does not stretch its rows, so the row states its own size to the layout.
    auto* size = row->AddComponent<wp::LayoutElement>();
    size->SetPreferredWidth(kWidth);
    size->SetPreferredHeight(kHeight);
    auto* item = row->AddComponent<CallUIItem>();

    wp::Object* card = UiBuild::Child(row, "Card");
    card->AddComponent<wp::Image>()->SetTexture(look.card);

    item->_imgAvatar = UiBuild::AddPicture(row, "_imgAvatar", 28, 15, 186, 186, "");

    wp::Object* name = UiBuild::Child(row, "_txtName");
    // The name starts at 250, to the right of the avatar ending at 28 + 186 = 214, and stops 16
    // units before the clock.
    UiBuild::PlaceTopLeft(name, 250, 20, kClockX - 250 - 16, kHeight - 40);
    item->_txtName = UiBuild::AddText(name, "", 62, UiBuild::Hex(0x2b2140), wp::TextAnchor::MiddleLeft);
    UiBuild::FitText(item->_txtName.Get(), 40);
    // One line: beside the clock a long name shrinks rather than breaks inside a word.
    item->_txtName->SetHorizontalOverflow(wp::HorizontalWrap::Overflow);

    // Room for a 200 wide control and a margin of 28. The unlock button uses the same place, so it
    // covers the call button exactly.
    constexpr float kButtonX = kWidth - 28 - 200;
    item->_btnCall = CallControl(row, "_btnCall", "btn_video_call", look.callPill, "call_button", kButtonX);

    wp::Object* clock = UiBuild::Child(row, "_btnSchedule");
    UiBuild::PlaceTopLeft(clock, kClockX, 26, kClockSize, kClockSize);
    item->_btnSchedule = UiBuild::AddBackgroundButton(clock, look.clock);
    // Both clock textures are kept on the row, because ShowScheduled swaps between them.
    item->_clock = look.clock;
    item->_clockPlanned = look.clockPlanned;
    wp::Object* planned = UiBuild::Child(row, "_goScheduled");
    // Centred under the clock with a gap of 6; for a clock narrower than 124 the offset turns
    // negative, which still centres the pill.
    UiBuild::PlaceTopLeft(planned, kClockX + (kClockSize - 124) / 2, 26 + kClockSize + 6, 124, 52);
    planned->AddComponent<wp::Image>()->SetTexture(look.timePill);
    UiBuild::ClickThrough(planned);
    wp::Object* time = UiBuild::Child(planned, "_txtScheduled");
    item->_txtScheduled = UiBuild::AddText(time, "", 34, UiBuild::Hex(0xffffff));
    UiBuild::FitText(item->_txtScheduled.Get(), 24);
    planned->SetActive(false);
    item->_goScheduled = planned;

    wp::Object* missed = UiBuild::Child(row, "_goMissed");
    // The missed pill sits under the name, 14 units above the row's lower edge.
    UiBuild::PlaceTopLeft(missed, 250, kHeight - 52 - 14, 240, 52);
    missed->AddComponent<wp::Image>()->SetTexture(look.missedPill);
    UiBuild::ClickThrough(missed);
    wp::Object* missedLabel = UiBuild::Child(missed, "Label");
    UiBuild::FitText(UiBuild::AddLocalizedText(missedLabel, "call_missed", 30, UiBuild::Hex(0xffffff)), 20);
    missed->SetActive(false);
    item->_goMissed = missed;

    // Over the whole card: the shade takes the touches meant for the call button beneath it.
    wp::Object* lock = UiBuild::Child(row, "_goLock");
    // The lock is added after the row's other parts, so it lies on top of them. Unlike the pills
    // it is not made click-through, as it has to stop touches.
    lock->AddComponent<wp::Image>()->SetTexture(look.lockShade);
    // Over the avatar's lower right corner: the avatar ends at 214 by 201, while the icon covers
    // 150 to 250 by 108 to 208.
    UiBuild::AddPicture(lock, "Icon", 150, 108, 100, 100, "icon_lock");
    item->_btnUnlock = CallControl(lock, "_btnUnlock", "btn_video_call_ad", look.unlockPill, "call_unlock", kButtonX);
    item->_goLock = lock;
    return row;
}
