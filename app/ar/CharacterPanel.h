#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Template.h"
#include "engine/ui/UiRef.h"

#include <memory>
#include <vector>

namespace wp {
class Object;
}
class Character3DConfig;
class Character3DItem;
class ScalerButton;

// The slide-out panel of character icons on the AR screen: one item per entry of the 3D
// character table, the chosen one marked. Choosing goes through the "change_character"
// interstitial and then switches the character on show.
class CharacterPanel : public wp::Component {
public:
    wp::UiRef<ScalerButton> _scalerButton;
    std::shared_ptr<const Character3DConfig> _chactacter3DConfig;
    // Cloned once per character under _container (as "<template name> (k)"); its root carries a
    // Character3DItem.
    wp::Template _itemTemplate;
    wp::UiRef<wp::Object> _container;

    void OnInit();
    void OnShow();
    void OnSelectCharacter(Character3DItem* item);

    const std::vector<Character3DItem*>& Items() const { return _items; }
    Character3DItem* CurrentItem() const { return _currentItem.Get(); }

private:
    wp::UiRef<Character3DItem> _currentItem;
    // Raw: rows this view clones under its own list; they go only with it or its next rebuild.
    std::vector<Character3DItem*> _items;
};
