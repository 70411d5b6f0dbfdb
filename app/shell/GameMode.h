#pragma once

// The feature the user is in, held by GameController.
enum class GameMode { None = 0, Call = 1, Chat = 2, AR = 3, MusicPlayer = 4 };

inline const char* ToString(GameMode mode)
{
    switch (mode) {
    case GameMode::None: return "None";
    case GameMode::Call: return "Call";
    case GameMode::Chat: return "Chat";
    case GameMode::AR: return "AR";
    case GameMode::MusicPlayer: return "MusicPlayer";
    }
    return "None";
}
