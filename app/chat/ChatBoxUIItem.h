#pragma once
#include "engine/core/Component.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiRef.h"

#include <functional>
#include <string>

namespace wp {
class Button;
class Image;
class Object;
class Runtime;
class Text;
} // namespace wp

// One bubble of a conversation: the character's, the user's, or a suggested line. Bubbles are
// pooled: an inactive bubble is free, and a shown one keeps its full message while its texts
// show it cut (_showWithLimit) or wrapped.
class ChatBoxUIItem : public wp::Component {
public:
    enum class Kind { Left, Right, Middle };

    wp::UiRef<wp::Text> _txtMessage;
    wp::UiRef<wp::Text> _txtBorder;
    wp::UiRef<wp::Object> _goTyping;
    wp::UiRef<wp::Image> _bubble;
    wp::UiRef<wp::Button> _button; // suggestions only
    bool _showWithLimit { false };

    const std::string& Message() const { return _holdMessage; }
    const std::string& Respond() const { return _respond; }

    void ShowWithMessage(const std::string& message, std::function<void()> callback, bool showWitnAnim);
    // The typing state; text is the localised "Typing...".
    void ShowTyping(const std::string& text);
    void SetRespond(const std::string& respondMessage) { _respond = respondMessage; }

    // The first maxLength characters and "..." when the text is longer (characters, not bytes).
    static std::string TrimText(const std::string& text, int maxLength);
    // Word wrap at spaces: a new line before a word that would take the line past maxLength.
    static std::string InsertLineBreaks(const std::string& text, int maxLength);
    // The most characters a bubble shows of a message; a longer one ends in "..." there.
    static constexpr int MaxShownLength = 600;
    // What a bubble shows of a message (its first MaxShownLength characters and "...").
    static std::string ShownPart(const std::string& message);

    // The authored bubble of each kind.
    static wp::Object* Build(wp::Runtime& runtime, wp::Object* parent, Kind kind, const std::string& name);

private:
    void SetTexts(const std::string& shown);
    void PopIn(std::function<void()> then);

    std::string _holdMessage;
    std::string _respond;
    wp::ScopedTween _popIn;
};
