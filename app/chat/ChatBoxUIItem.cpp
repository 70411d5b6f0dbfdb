#include "app/chat/ChatBoxUIItem.h"

#include "app/shell/RoundedBox.h"
#include "app/shell/UiBuild.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Utf8.h"
#include "engine/ui/Button.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"

#include <cmath>
#include <sstream>
#include <utility>

namespace {

constexpr int kFontSize = 42;
constexpr float kPadX = 36, kPadY = 22;
constexpr float kCorner = 36;

struct Look {
    unsigned top, bottom, outline, ink;
};

// Left leaves the switch and takes the final return, which also gives a look to a value outside
// the enum.
Look LookOf(ChatBoxUIItem::Kind kind)
{
    switch (kind) {
    case ChatBoxUIItem::Kind::Right: return { 0x9b6ee0, 0x7e57c2, 0x6a45ad, 0xffffff };
    case ChatBoxUIItem::Kind::Middle: return { 0xfff6d6, 0xffe8a3, 0xf0c14b, 0x5a3b00 };
    case ChatBoxUIItem::Kind::Left: break;
    }
    return { 0xffffff, 0xf3eefc, 0xd9cff0, 0x2b2140 };
}

// The code point at text[i] (valid UTF-8) and its length in bytes.
std::pair<char32_t, size_t> CodePointAt(const std::string& text, size_t i)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(i + k < text.size() ? text[i + k] : 0); };
    if (b(0) < 0x80)
        return { b(0), 1 };
    if (b(0) < 0xE0)
        return { (char32_t(b(0) & 0x1F) << 6) | (b(1) & 0x3F), 2 };
    if (b(0) < 0xF0)
        return { (char32_t(b(0) & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F), 3 };
    return { (char32_t(b(0) & 0x07) << 18) | (char32_t(b(1) & 0x3F) << 12) | (char32_t(b(2) & 0x3F) << 6) | (b(3) & 0x3F), 4 };
}

// Code points drawn as part of the character before them: combining marks, variation selectors,
// skin tones, emoji tags and the joiner of an emoji sequence.
bool ContinuesCharacter(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF)
        || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200D
        || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F);
}

} // namespace

std::string ChatBoxUIItem::TrimText(const std::string& text, int maxLength)
{
    if (maxLength <= 0 || text.empty() || wp::CountCodePoints(text) <= static_cast<size_t>(maxLength))
        return text;
    // A letter keeps its marks and an emoji sequence stays whole: the cut comes after them.
    const std::string valid = wp::ValidUtf8(text);
    size_t at = wp::FirstCodePoints(valid, static_cast<size_t>(maxLength)).size();
    bool joined = false;
    while (at < valid.size()) {
        auto [c, length] = CodePointAt(valid, at);
        if (!joined && !ContinuesCharacter(c))
            break;
        joined = c == 0x200D;
        at += length;
    }
    return valid.substr(0, at) + "...";
}

std::string ChatBoxUIItem::InsertLineBreaks(const std::string& text, int maxLength)
{
    if (maxLength <= 0 || text.empty())
        return text;
    std::string out;
    size_t line = 0;
    size_t start = 0;
    while (true) {
        size_t space = text.find(' ', start);
        std::string word = text.substr(start, space == std::string::npos ? std::string::npos : space - start);
        size_t length = wp::CountCodePoints(word);
        const size_t max = static_cast<size_t>(maxLength);
        // The space before a word counts towards the line, as the cut below counts it: a word
        // that would end one past the line goes whole to the next line instead of being cut.
        if (line > 0 && line + 1 + length > max) {
            out += '\n';
            line = 0;
        } else if (line > 0) {
            out += ' ';
            ++line;
        }
        // A word longer than a line (a link, a row of letters) is cut at the line's end, so it
        // stays inside its bubble.
        while (line + length > max) {
            const std::string head = wp::FirstCodePoints(word, max - line);
            out += head;
            out += '\n';
            line = 0;
            word.erase(0, head.size());
            length = wp::CountCodePoints(word);
        }
        out += word;
        line += length;
        if (space == std::string::npos)
            break;
        start = space + 1;
    }
    return out;
}

std::string ChatBoxUIItem::ShownPart(const std::string& message)
{
    // A whole page of text would need a picture past what the renderer can draw (the bubble
    // would come out empty): the bubble shows its beginning, the record keeps all of it.
    if (wp::CountCodePoints(message) <= static_cast<size_t>(MaxShownLength))
        return message;
    return wp::FirstCodePoints(message, static_cast<size_t>(MaxShownLength)) + "...";
}

// Both texts must get the same string, because the border text sizes the bubble around what the
// message text shows.
void ChatBoxUIItem::SetTexts(const std::string& shown)
{
    if (auto* message = _txtMessage.Get())
        message->SetText(shown);
    if (auto* border = _txtBorder.Get())
        border->SetText(shown);
}

// Grows the bubble from nothing to full size in half a second, overshooting slightly, and then
// runs the callback. With no border there is nothing to animate, so the callback runs at once.
void ChatBoxUIItem::PopIn(std::function<void()> then)
{
    wp::Object* border = _txtBorder ? _txtBorder->GetObject() : nullptr;
    if (!border) {
        if (then)
            then();
        return;
    }
    border->GetTransform().localScale = { 0, 0, 0 };
    auto tween = wp::DOScale(border, 1.f, 0.5f);
    tween.SetEase(wp::Ease::OutBack);
    if (then)
        tween.OnComplete(std::move(then));
    _popIn = tween;
}

void ChatBoxUIItem::ShowWithMessage(const std::string& message, std::function<void()> callback, bool showWitnAnim)
{
    GetObject()->SetActive(true);
    if (auto* typing = _goTyping.Get())
        typing->SetActive(false);
    _holdMessage = message;
    _respond.clear();
    SetTexts(_showWithLimit ? TrimText(message, 30) : InsertLineBreaks(ShownPart(message), 36));
    if (showWitnAnim) {
        PopIn(std::move(callback));
    } else {
        _popIn.Kill();
        if (auto* border = _txtBorder.Get())
            border->GetObject()->GetTransform().localScale = { 1, 1, 1 };
    }
}

// Message() keeps returning the previous message while the typing state shows, as only the visible
// texts change.
void ChatBoxUIItem::ShowTyping(const std::string& text)
{
    GetObject()->SetActive(true);
    SetTexts(text);
    if (auto* typing = _goTyping.Get())
        typing->SetActive(true);
    PopIn({});
}

wp::Object* ChatBoxUIItem::Build(wp::Runtime& runtime, wp::Object* parent, Kind kind, const std::string& name)
{
    Look look = LookOf(kind);
    wp::Object* row = runtime.CreateObject(name, parent);
    auto* layout = row->AddComponent<wp::HorizontalLayoutGroup>();
    layout->SetPadding({ 64, 64, 30, 30 });
    layout->SetChildAlignment(kind == Kind::Right ? wp::TextAnchor::MiddleRight
            : kind == Kind::Middle                ? wp::TextAnchor::MiddleCenter
                                                  : wp::TextAnchor::MiddleLeft);
    layout->SetChildControlSize(true, true);
    layout->SetChildForceExpand(false, false);

    // _txtBorder sizes the bubble (an invisible copy of the text); the picture and the visible
    // text hang under it, so the pop-in scales the whole bubble.
    wp::Object* border = runtime.CreateObject("_txtBorder", row);
    auto* sizing = UiBuild::AddText(border, "", kFontSize, UiBuild::Hex(look.ink, 0), wp::TextAnchor::MiddleLeft,
        wp::FontStyle::Normal);
    wp::Object* bubble = UiBuild::Child(border, "Bubble");
    bubble->GetTransform().sizeDelta = { 2 * kPadX, 2 * kPadY };
    auto* bubbleImage = bubble->AddComponent<wp::Image>();
    // One small rounded picture, sliced: its corners stay round whatever the message's length.
    RoundedBox box;
    box.width = box.height = 2 * static_cast<int>(kCorner) + 8;
    box.radius = kCorner;
    box.top = UiBuild::Hex(look.top);
    box.bottom = UiBuild::Hex(look.bottom);
    box.outline = UiBuild::Hex(look.outline);
    box.outlineWidth = 3;
    bubbleImage->SetTexture(box.Render());
    bubbleImage->SetType(wp::ImageType::Sliced);
    bubbleImage->SetBorder({ kCorner, kCorner, kCorner, kCorner });
    wp::Object* text = UiBuild::Child(border, "_txtMessage");
    auto* message = UiBuild::AddText(text, "", kFontSize, UiBuild::Hex(look.ink), wp::TextAnchor::MiddleLeft,
        kind == Kind::Middle ? wp::FontStyle::Bold : wp::FontStyle::Normal);
    // The lines are broken here (InsertLineBreaks, TrimText) and the bubble is measured at the
    // canvas's font size; drawn at a smaller window's pixel size a line can come out a pixel or
    // two wider than its share of the box, and wrapping it again would push its last words onto
    // a line the bubble has no room for. So the shown copy never wraps or truncates.
    message->MutableStyle().horizontalOverflow = wp::HorizontalWrap::Overflow;
    message->MutableStyle().verticalOverflow = wp::VerticalWrap::Overflow;
    UiBuild::ClickThrough(text);
    sizing->SetFontStyle(kind == Kind::Middle ? wp::FontStyle::Bold : wp::FontStyle::Normal);

    wp::Object* typing = UiBuild::Child(border, "_goTyping");
    // Beside the bubble's right edge, vertically centred.
    auto& tt = typing->GetTransform();
    tt.anchorMin = tt.anchorMax = { 1, 0.5f };
    tt.pivot = { 0, 0.5f };
    tt.sizeDelta = { 64, 64 };
    tt.anchoredPosition = { kPadX + 16, 0 };
    UiBuild::AddImage(typing, "icon_typing");
    UiBuild::ClickThrough(typing);
    typing->SetActive(false);

    auto* item = row->AddComponent<ChatBoxUIItem>();
    item->_txtMessage = message;
    item->_txtBorder = sizing;
    item->_goTyping = typing;
    item->_bubble = bubbleImage;
    item->_showWithLimit = kind == Kind::Middle;
    if (kind == Kind::Middle) {
        auto* button = border->AddComponent<wp::Button>();
        button->SetTargetGraphic(bubbleImage);
        item->_button = button;
    } else {
        UiBuild::ClickThrough(bubble);
        UiBuild::ClickThrough(border);
    }
    return row;
}
