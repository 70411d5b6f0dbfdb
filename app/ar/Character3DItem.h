#pragma once
#include "app/ar/Character3DContent.h"
#include "engine/core/Component.h"
#include "engine/ui/UiRef.h"

#include <functional>

namespace wp {
class Button;
class Image;
class Object;
} // namespace wp

// One character's icon in the selection panel, with the mark of the chosen one.
class Character3DItem : public wp::Component {
public:
    wp::UiRef<wp::Button> _selectButton;
    wp::UiRef<wp::Object> _selectGo;
    wp::UiRef<wp::Image> _icon;

    const Character3DContent& Content() const { return _content; }

    void SetData(const Character3DContent& content, std::function<void(Character3DItem*)> onSelectCharacter);
    void Show();
    void Hide();

private:
    Character3DContent _content {};
};
