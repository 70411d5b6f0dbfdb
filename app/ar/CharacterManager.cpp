/*
 * Keeps the list of AR characters and shows one at a time. SetCharacterType is the single path for
 * changing it, used both to restore the stored choice in Awake and for a new choice. Init hands
 * the joystick to every controller; animation requests go only to the character on show.
 */
#include "app/ar/CharacterManager.h"

#include "app/ar/CharacterDanceController.h"
#include "engine/core/Object.h"
#include "engine/render/WorldTransform.h"
#include "engine/ui/Joystick.h"

void CharacterManager::Awake()
{
    MonoSingleton<CharacterManager>::Awake();
    if (_characterSaveConfig)
        SetCharacterType(GetCharacterType());
}

CharacterType CharacterManager::GetCharacterType() const
{
    return _characterSaveConfig ? _characterSaveConfig->GetCharacterType() : CharacterType::Woodknocker;
}

const Character3DContent* CharacterManager::EntryOf(CharacterType type) const
{
    // The first match wins. The pointer refers into _contents and is valid only until that list
    // changes.
    for (const auto& entry : _contents)
        if (entry.CharacterType == type)
            return &entry;
    return nullptr;
}

void CharacterManager::SetCharacterType(CharacterType value)
{
    // Stored before the lookup, so the choice is kept even when no such character exists; the one
    // on show then stays.
    if (_characterSaveConfig)
        _characterSaveConfig->SetCharacterType(value);
    const Character3DContent* entry = EntryOf(value);
    if (!entry || !entry->CharacterDanceController) {
        wp::Log::Error("Character not found");
        return;
    }
    // With no character on show yet, the new one is placed at the world origin; Show moves it to
    // the entry place.
    wp::Vec3 position {};
    if (_currentCharacter) {
        _currentCharacter->ClearAnimation();
        position = wp::WorldTransform::Position(*_currentCharacter->GetObject());
        _currentCharacter->GetObject()->SetActive(false);
    }
    _currentCharacter = entry->CharacterDanceController;
    wp::Object& shown = *_currentCharacter->GetObject();
    shown.SetActive(true);
    wp::WorldTransform::SetPosition(shown, position);
    // Has no effect before Init, which starts Idle itself.
    _currentCharacter->PlayAnimation(CharacterState::Idle);
}

void CharacterManager::Init(wp::Joystick* fixedJoystick)
{
    _fixedJoystick = fixedJoystick;
    for (const auto& entry : _contents)
        if (entry.CharacterDanceController)
            entry.CharacterDanceController->Init(fixedJoystick, entry.CharacterType);
}

void CharacterManager::Show()
{
    // Hidden characters are reset too.
    for (const auto& entry : _contents)
        if (entry.CharacterDanceController)
            entry.CharacterDanceController->GetObject()->GetTransform().localPosition = kEntryPosition;
}

void CharacterManager::PlayAnimation(CharacterState state)
{
    if (_currentCharacter)
        _currentCharacter->PlayAnimation(state);
}
