#pragma once

// What most buttons do before they act: the "click" sound at full volume and a light haptic
// (each honours the user's sound and vibration switches).
class ClickFeedback {
public:
    static void Play();
    // The sound alone, for buttons that do not vibrate.
    static void Sound();
};
