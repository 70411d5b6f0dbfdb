#pragma once
#include <string_view>

// The animation states of an AR character. The text of each is its animator trigger.
enum class CharacterState {
    Idle = 0,
    Dance = 1,
    Run = 2,
    Attack = 3,
};

constexpr std::string_view ToString(CharacterState state)
{
    switch (state) {
    case CharacterState::Idle: return "Idle";
    case CharacterState::Dance: return "Dance";
    case CharacterState::Run: return "Run";
    case CharacterState::Attack: return "Attack";
    }
    return {};
}
