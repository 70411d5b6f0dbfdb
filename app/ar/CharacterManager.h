#pragma once
#include "app/ar/Character3DContent.h"
#include "app/ar/CharacterSaveConfig.h"
#include "app/ar/CharacterState.h"
#include "engine/ui/UiRef.h"
#include "framework/MonoSingleton.h"

#include <memory>
#include <vector>

namespace wp {
class Joystick;
}
class CharacterDanceController;

// The AR characters of the AR root and which one is on show. The choice is remembered: writing
// the character type stores it and swaps the character in place; the registry's creation step
// shows the stored one.
class CharacterManager : public MonoSingleton<CharacterManager> {
public:
    // Where a character stands when the AR mode is entered, in its parent's frame.
    static constexpr wp::Vec3 kEntryPosition { 0, 0, 1.59f };

    // ---- scene settings
    std::unique_ptr<CharacterSaveConfig> _characterSaveConfig;
    std::vector<Character3DContent> _contents;

    // The stored choice (Woodknocker when none).
    CharacterType GetCharacterType() const;
    // Stores the choice and puts that character where the one on show stood.
    void SetCharacterType(CharacterType value);

    void Init(wp::Joystick* fixedJoystick);
    // Every character back to its entry place.
    void Show();
    void PlayAnimation(CharacterState state);

    CharacterDanceController* CurrentCharacter() const { return _currentCharacter.Get(); }

protected:
    void Awake() override;

private:
    const Character3DContent* EntryOf(CharacterType type) const;

    wp::UiRef<wp::Joystick> _fixedJoystick;
    wp::UiRef<CharacterDanceController> _currentCharacter;
};
