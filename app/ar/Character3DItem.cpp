/*
 * Fills one panel icon from a character entry, reports its clicks with the item itself as the
 * argument, and switches the chosen mark on and off.
 */
#include "app/ar/Character3DItem.h"

#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

void Character3DItem::SetData(const Character3DContent& content, std::function<void(Character3DItem*)> onSelectCharacter)
{
    _content = content;
    if (_icon)
        _icon->SetSprite(content.Icon);
    // An item starts unmarked; the panel marks the chosen one when it is shown.
    Hide();
    if (_selectButton && onSelectCharacter)
        Own(_selectButton->onClick.AddListener([this, onSelectCharacter = std::move(onSelectCharacter)] { onSelectCharacter(this); }));
}

void Character3DItem::Show()
{
    if (_selectGo)
        _selectGo->SetActive(true);
}

void Character3DItem::Hide()
{
    if (_selectGo)
        _selectGo->SetActive(false);
}
