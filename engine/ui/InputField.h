#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

#include <string>

namespace wp {

class Text;

enum class LineType { SingleLine, MultiLineNewline };

// A text entry. A tap focuses it; typed text (from the window backend through the input router)
// goes to the focused field; Enter ends a single-line edit; a touch elsewhere ends the edit.
// Its text component shows the text, its placeholder shows while the text is empty.
class InputField : public Selectable, public IPointerClickHandler {
public:
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;
    // Enter in a single-line field, before the edit ends (a chat's send).
    UiEvent<const std::string&> onSubmit;

    const std::string& GetText() const { return _text; }
    // Replaces the text; listeners run when it changed.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);

    Text* TextComponent() const { return _textComponent.Get(); }
    void SetTextComponent(Text* text);
    Text* Placeholder() const { return _placeholder.Get(); }
    void SetPlaceholder(Text* text);
    int CharacterLimit() const { return _characterLimit; } // 0: none (counted in code points)
    void SetCharacterLimit(int limit) { _characterLimit = limit; }
    LineType GetLineType() const { return _lineType; }
    void SetLineType(LineType type) { _lineType = type; }

    bool IsFocused() const { return _focused; }
    void ActivateInputField();   // focus
    void DeactivateInputField(); // end the edit (onEndEdit runs when it was focused)

    // Keyboard input while focused (the input router calls these).
    void TypeText(const std::string& utf8);
    // An input method's text in progress: shown after the text, not part of it (no value change).
    void SetComposition(const std::string& utf8);
    const std::string& Composition() const { return _composition; }
    void Backspace();
    void Submit(); // Enter

    void OnPointerClick(PointerEventData& e) override;

protected:
    void LateUpdate() override;
    void OnDisable() override;

private:
    void Refresh();
    std::string _text;
    std::string _composition;
    UiRef<Text> _textComponent;
    UiRef<Text> _placeholder;
    int _characterLimit { 0 };
    LineType _lineType { LineType::SingleLine };
    bool _focused { false };
};

} // namespace wp
