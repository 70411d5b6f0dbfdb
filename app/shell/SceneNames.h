#pragma once

// The two scenes; the id's text is the scene's name.
enum class SceneNames { Loading_Wobblepop_AR = 0, Home_Wobblepop_AR = 1 };

inline const char* ToString(SceneNames id)
{
    switch (id) {
    case SceneNames::Loading_Wobblepop_AR: return "Loading_Wobblepop_AR";
    case SceneNames::Home_Wobblepop_AR: return "Home_Wobblepop_AR";
    }
    return "";
}
