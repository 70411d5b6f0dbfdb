#pragma once
#include "app/shell/ScreenBase.h"

// The short-video feed. Only its name exists so far: no view template is stored for it, so
// asking the UI manager for it logs "Invalid screen ZezIzaScreen" and shows nothing.
class ZezIzaScreen : public ScreenBase {
public:
    // What the full-screen player (VideoPlayContent) asks of the feed: load the next or previous
    // video into the player and play it, and switch back to the list.
    virtual void NextVideo() { }
    virtual void PrevVideo() { }
    virtual void ShowMainContent() { }
};
