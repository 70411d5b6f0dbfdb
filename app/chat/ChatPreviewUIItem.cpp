/*
 * Builds and fills one row that stands for a conversation. Build creates the objects and wires
 * them into the component. SetData then copies a history record into the row, looks its character
 * up in the chat table and switches the row on, or hides it when there is nothing to show. The
 * flag _hasData ties SetData to OnEnable, which turns off a row enabled without a record. As the
 * row keeps its own copy of the record, it can be given a different one later.
 */
#include "app/chat/ChatPreviewUIItem.h"

#include "app/data/ChatDataConfigSO.h"
#include "app/data/DataManager.h"
#include "engine/ui/GeneratedTexture.h"
#include "app/shell/RoundedBox.h"
#include "app/shell/UiBuild.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"

#include <charconv>
#include <fmt/format.h>

namespace {

constexpr float kRowWidth = 1000;
constexpr float kRowHeight = 170;

// Drops the time of day first, so 00:01 and 23:59 of one date give the same number and
// neighbouring dates differ by exactly 1, also across the end of a month.
int64_t DayNumber(const wp::DateTime& d)
{
    return wp::DateTime { d.year, d.month, d.day, 0, 0, 0, 0 }.Ticks() / (86400 * wp::DateTime::TicksPerSecond);
}

} // namespace

std::string ChatPreviewUIItem::FormatDateTime(const wp::DateTime& inputDate, const wp::DateTime& now)
{
    static const char* days[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    const int64_t today = DayNumber(now);
    // DayOfWeek is 0 on Sunday, matching the order of the names above. On a Wednesday (3) the
    // start is today - 2, the Monday. On a Sunday it is today + 1, so the Saturday just past falls
    // outside the week and shows as day/month.
    const int64_t weekStart = today + (1 - now.DayOfWeek());
    const int64_t weekEnd = weekStart + 6;
    const int64_t day = DayNumber(inputDate);
    if (day == today) {
        // Hours 0 and 12 both leave 0 here and are printed as 12: 00:05 gives "12:05 AM", 12:30
        // gives "12:30 PM" and 15:07 gives "3:07 PM".
        int hour = inputDate.hour % 12;
        return fmt::format("{}:{:02} {}", hour == 0 ? 12 : hour, inputDate.minute, inputDate.hour < 12 ? "AM" : "PM");
    }
    if (day >= weekStart && day <= weekEnd)
        return days[inputDate.DayOfWeek()];
    return fmt::format("{}/{}", inputDate.day, inputDate.month);
}

// Reads the label, not the record, so a row that was hidden still returns the name it showed last.
std::string ChatPreviewUIItem::CharName() const
{
    auto* name = _txtName.Get();
    return name ? name->GetText() : std::string();
}

void ChatPreviewUIItem::SetData(const ChatHistoryItem* data)
{
    if (!data) {
        _hasData = false;
        GetObject()->SetActive(false);
        return;
    }
    auto* manager = DataManager::Find();
    auto* table = manager ? manager->GetConfig<ChatDataConfigSO>() : nullptr;
    const ChatDataConfigItem* character = table ? table->GetData(data->CharacterIndex) : nullptr;
    if (!character) {
        wp::Log::Error("Chat history of character {} has no character in the chat table: the row is hidden",
            data->CharacterIndex);
        _hasData = false;
        GetObject()->SetActive(false);
        return;
    }
    // Set before the row is switched on, because OnEnable switches off a row that has no data.
    _hasData = true;
    // A copy, because the pointer may lead into the history vector, whose records can move when
    // one is added.
    _cachedData = *data;
    GetObject()->SetActive(true);
    if (auto* avatar = _imgAvatar.Get())
        avatar->SetSprite(character->Avatar);
    if (auto* name = _txtName.Get())
        name->SetText(character->CharacterName);
    if (auto* unread = _goNotRead.Get())
        unread->SetActive(!data->LastSeen);
    if (auto* preview = _txtChatPreview.Get())
        preview->SetFontStyle(data->LastSeen ? wp::FontStyle::Normal : wp::FontStyle::Bold);

    const std::string& ticks = data->LastMessageTimeAsLong;
    int64_t value = 0;
    auto [end, error] = std::from_chars(ticks.data(), ticks.data() + ticks.size(), value);
    auto* label = _txtChatTime.Get();
    // The whole text must be one non-negative number. "12a" parses as 12 but stops before the end,
    // and an empty text is a parse error, so both land here. The rest of the row stays visible.
    if (error != std::errc() || end != ticks.data() + ticks.size() || value < 0) {
        wp::Log::Error("Chat history of character {} has a bad time \"{}\": no time is shown", data->CharacterIndex, ticks);
        _timeTick = 0;
        // Cleared because a reused row may still show the time of its previous record.
        if (label)
            label->SetText("");
        return;
    }
    _timeTick = value;
    if (label)
        label->SetText(FormatDateTime(wp::DateTime::FromTicks(value), GetRuntime().Now()));
}

// Changes only the look: _cachedData keeps its old LastSeen, and the history record is the
// caller's to update. The next SetData sets badge and font again from the record it gets.
void ChatPreviewUIItem::MarkAsRead()
{
    if (auto* unread = _goNotRead.Get())
        unread->SetActive(false);
    if (auto* preview = _txtChatPreview.Get())
        preview->SetFontStyle(wp::FontStyle::Normal);
}

void ChatPreviewUIItem::Appear()
{
    // Zero at once, so the row stays invisible through the delay instead of standing there at full
    // size first.
    GetObject()->GetTransform().localScale = { 0, 0, 0 };
    auto tween = wp::DOScale(GetObject(), 1.f, 0.5f);
    tween.SetDelay(0.5f).SetEase(wp::Ease::OutBack);
    _appear = tween;
}

// The _txtName test spares a row still being built: Build adds the component before it assigns the
// labels.
void ChatPreviewUIItem::OnEnable()
{
    // A row switched on without a record to show switches itself off again.
    if (!_hasData && _txtName)
        GetObject()->SetActive(false);
}

wp::Object* ChatPreviewUIItem::Build(wp::Runtime& runtime, wp::Object* parent, const std::string& name)
{
    wp::Object* row = runtime.CreateObject(name, parent);
    row->GetTransform().sizeDelta = { kRowWidth, kRowHeight };
    auto* size = row->AddComponent<wp::LayoutElement>();
    size->SetPreferredHeight(kRowHeight);
    auto card = RoundedBox::Texture(static_cast<int>(kRowWidth), static_cast<int>(kRowHeight), 44, 0xffffff, 0xf5f0ff,
        0xd9cff0, 4, 8);
    auto* button = UiBuild::AddBackgroundButton(row, card);

    auto* item = row->AddComponent<ChatPreviewUIItem>();
    item->_button = button;
    item->_imgAvatar = UiBuild::AddPicture(row, "_imgAvatar", 24, 15, 140, 140, "avatar_woodknocker");
    wp::Object* online = UiBuild::Child(row, "_goOnlineStatus");
    UiBuild::PlaceTopLeft(online, 128, 112, 40, 40);
    UiBuild::AddImage(online, "dot_online");
    // Pictures and labels laid over the card let touches through to the row's button.
    UiBuild::ClickThrough(online);
    item->_goOnlineStatus = online;

    wp::Object* nameObject = UiBuild::Child(row, "_txtName");
    UiBuild::PlaceTopLeft(nameObject, 196, 22, 560, 70);
    item->_txtName = UiBuild::AddText(nameObject, "", 50, UiBuild::Hex(0x2b2140), wp::TextAnchor::MiddleLeft);
    UiBuild::ClickThrough(nameObject);
    wp::Object* preview = UiBuild::Child(row, "_txtChatPreview");
    UiBuild::PlaceTopLeft(preview, 196, 92, 600, 56);
    // A fixed localised line, not the message itself: SetData changes only its font, bold while
    // unread.
    item->_txtChatPreview = UiBuild::AddLocalizedText(preview, "chat_tap_to_open", 38, UiBuild::Hex(0x7a6a96),
        wp::TextAnchor::MiddleLeft, wp::FontStyle::Normal);
    UiBuild::ClickThrough(preview);
    wp::Object* time = UiBuild::Child(row, "_txtChatTime");
    UiBuild::PlaceTopLeft(time, 760, 26, 200, 56);
    item->_txtChatTime = UiBuild::AddText(time, "", 36, UiBuild::Hex(0x7a6a96), wp::TextAnchor::MiddleRight,
        wp::FontStyle::Normal);
    UiBuild::ClickThrough(time);
    wp::Object* unread = UiBuild::Child(row, "_goNotRead");
    UiBuild::PlaceTopLeft(unread, 900, 96, 52, 52);
    UiBuild::AddImage(unread, "badge_unread");
    UiBuild::ClickThrough(unread);
    item->_goNotRead = unread;
    return row;
}
