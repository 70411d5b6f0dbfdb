/*
 * Keeps an edited text, the text an input method is composing and the focus flag, and mirrors them
 * to a label and a placeholder through Refresh. Typing, Backspace and Submit act only while the
 * field is focused; SetText works at any time. Focus is held both here and in the input router,
 * and either side may start a change: each sets its own state first and then calls the other,
 * whose early return ends the exchange.
 */
#include "engine/ui/InputField.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace wp {

namespace {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a character of several
    // bytes counts once.
    size_t CodePointCount(const std::string& s)
    {
        size_t n = 0;
        for (unsigned char c : s)
            if ((c & 0xC0) != 0x80)
                ++n;
        return n;
    }

    // The first `limit` code points of s.
    std::string Truncate(const std::string& s, size_t limit)
    {
        // Cuts before the lead byte of code point number limit + 1, so a character is not split:
        // "héy" with limit 2 keeps the three bytes of "hé".
        size_t n = 0;
        for (size_t i = 0; i < s.size(); ++i)
            if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == limit)
                return s.substr(0, i);
        return s;
    }
}

void InputField::SetText(std::string text)
{
    if (_characterLimit > 0)
        text = Truncate(text, static_cast<size_t>(_characterLimit));
    if (_lineType == LineType::SingleLine)
        std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
    // Compared after the limit and line-break rules: with a limit of 3, setting "abcd" over "abc"
    // changes nothing and no listener runs.
    if (text == _text)
        return;
    _text = std::move(text);
    Refresh();
    onValueChanged.Invoke(_text);
}

void InputField::SetTextWithoutNotify(std::string text)
{
    // Stored as given: the limit and line-break rules of SetText are not applied here.
    _text = std::move(text);
    Refresh();
}

void InputField::SetTextComponent(Text* text)
{
    _textComponent = text;
    Refresh();
}

void InputField::SetPlaceholder(Text* text)
{
    _placeholder = text;
    Refresh();
}

void InputField::ActivateInputField()
{
    if (_focused)
        return;
    _focused = true;
    if (GetObject())
        UiSystem::Install(GetRuntime()).Input().SetFocus(this);
}

void InputField::DeactivateInputField()
{
    if (!_focused)
        return;
    // Cleared before the router is told, because its SetFocus calls back into this method;
    // otherwise onEndEdit would run twice.
    _focused = false;
    _composition.clear();
    Refresh();
    if (GetObject())
        if (auto* ui = UiSystem::Find(GetRuntime()); ui && ui->Input().Focused() == this)
            ui->Input().SetFocus(nullptr);
    onEndEdit.Invoke(_text);
}

void InputField::TypeText(const std::string& utf8)
{
    if (!_focused || !IsInteractable())
        return;
    // Committed text replaces whatever the input method was composing.
    _composition.clear();
    std::string add = utf8;
    if (_lineType == LineType::SingleLine)
        std::erase_if(add, [](char c) { return c == '\n' || c == '\r'; });
    if (_characterLimit > 0) {
        size_t have = CodePointCount(_text);
        size_t limit = static_cast<size_t>(_characterLimit);
        add = have >= limit ? std::string() : Truncate(add, limit - have);
    }
    if (add.empty())
        return;
    _text += add;
    Refresh();
    onValueChanged.Invoke(_text);
}

void InputField::Backspace()
{
    if (!_focused || !IsInteractable() || _text.empty())
        return;
    // Steps back over continuation bytes to the lead byte, so a whole code point goes: "hé" loses
    // two bytes and leaves "h".
    size_t i = _text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(_text[i]) & 0xC0) == 0x80)
        --i;
    _text.erase(i);
    Refresh();
    onValueChanged.Invoke(_text);
}

void InputField::Submit()
{
    if (!_focused)
        return;
    if (_lineType == LineType::MultiLineNewline) {
        TypeText("\n");
        return;
    }
    // Runs while the field is still focused. A listener that empties the text here makes onEndEdit
    // receive the empty text.
    onSubmit.Invoke(_text);
    DeactivateInputField();
}

void InputField::OnPointerClick(PointerEventData&)
{
    if (IsActiveAndEnabled() && IsInteractable())
        ActivateInputField();
}

void InputField::LateUpdate()
{
    Selectable::LateUpdate();
    // Text or an enabled state that other code gave the label or placeholder is overwritten here.
    Refresh();
}

void InputField::OnDisable()
{
    Selectable::OnDisable();
    DeactivateInputField();
}

void InputField::SetComposition(const std::string& utf8)
{
    _composition = _focused ? utf8 : std::string();
    Refresh();
}

void InputField::Refresh()
{
    if (Text* t = _textComponent.Get())
        t->SetText(_text + _composition);
    if (Text* p = _placeholder.Get())
        p->SetEnabled(_text.empty() && _composition.empty());
}

} // namespace wp
