/*
 * Fills the panel with one icon per table entry and keeps the mark on the chosen one. OnInit
 * creates the icons, and OnShow then matches the mark to the registry's stored choice. A tap goes
 * through an interstitial before the registry and the mark change.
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
    // The table, container and template must be set before this call; otherwise the panel stays
    // empty.
    if (!_chactacter3DConfig || !_container || !_itemTemplate)
        return;
    for (const auto& entry : _chactacter3DConfig->GetConfigs()) {
        wp::Object* copy = _itemTemplate.Clone(GetRuntime(), _container.Get());
        auto* item = copy ? copy->GetComponent<Character3DItem>() : nullptr;
        if (!item)
            continue;
        item->SetData(entry, WhileAlive([this](Character3DItem* chosen) { OnSelectCharacter(chosen); }));
        // Each call appends a full set, so this is meant to run once.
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
    // Only while both the panel and the chosen item are still there when the ad closes.
    ArInterstitial("change_character", false, WhileAlive(item->WhileAlive([this, item] {
        // The old mark goes before the new one is set, so choosing the current item again leaves
        // it marked.
        if (_currentItem)
            _currentItem->Hide();
        _currentItem = item;
        if (auto* characters = CharacterManager::Find())
            characters->SetCharacterType(item->Content().CharacterType);
        item->Show();
    })));
}
