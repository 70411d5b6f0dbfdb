/*
 * Builds one item per table entry, marks the stored choice each time the panel is shown, and moves
 * the mark when another icon is picked. OnInit has to run before OnShow, which works on the items
 * it made. A pick takes effect only after the interstitial is done.
 */
#include "app/ar/CharacterPanel.h"

#include "app/ar/ArInterstitial.h"
#include "app/ar/Character3DConfig.h"
#include "app/ar/Character3DItem.h"
#include "app/ar/CharacterManager.h"
#include "app/ar/ScalerButton.h"
#include "engine/core/Object.h"

void CharacterPanel::OnInit()
{
    if (!_chactacter3DConfig || !_container || !_itemTemplate)
        return;
    for (const auto& entry : _chactacter3DConfig->GetConfigs()) {
        wp::Object* copy = _itemTemplate.Clone(GetRuntime(), _container);
        auto* item = copy ? copy->GetComponent<Character3DItem>() : nullptr;
        // A copy without the item component is left out of the list, so it is neither filled nor
        // marked.
        if (!item)
            continue;
        // The listener holds the panel weakly, so a click that comes after the panel is gone does
        // nothing.
        item->SetData(entry, [self = Weak()](Character3DItem* chosen) {
            if (auto alive = self.lock())
                static_cast<CharacterPanel*>(alive.get())->OnSelectCharacter(chosen);
        });
        _items.push_back(item);
    }
}

void CharacterPanel::OnShow()
{
    if (_scalerButton)
        _scalerButton->Hide();
    auto* characters = CharacterManager::Find();
    if (!characters)
        return;
    CharacterType shown = characters->GetCharacterType();
    for (Character3DItem* item : _items) {
        if (item->Content().CharacterType == shown) {
            _currentItem = item;
            item->Show();
        } else {
            item->Hide();
        }
    }
}

void CharacterPanel::OnSelectCharacter(Character3DItem* item)
{
    if (!item)
        return;
    // The interstitial may finish after the panel or the item has gone, so both are held weakly
    // and checked before the switch.
    auto self = Weak();
    auto chosen = item->Weak();
    ArInterstitial("change_character", false, [self, chosen] {
        auto alive = self.lock();
        auto picked = chosen.lock();
        if (!alive || !picked)
            return;
        auto* panel = static_cast<CharacterPanel*>(alive.get());
        auto* next = static_cast<Character3DItem*>(picked.get());
        // The old mark is cleared before the new one is set; picking the marked icon again
        // therefore leaves it marked.
        if (panel->_currentItem)
            panel->_currentItem->Hide();
        panel->_currentItem = next;
        if (auto* characters = CharacterManager::Find())
            characters->SetCharacterType(next->Content().CharacterType);
        next->Show();
    });
}
