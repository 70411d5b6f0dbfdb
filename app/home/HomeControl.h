#pragma once
#include "app/shell/ModeControl.h"

class MusicPlayerManager;
class RecordManager;

// What the home screen asks of the home's controller above it (GameController), besides what
// every mode asks: the owners of the sound board and of the AR mode. The controller hands itself
// to the home screen at start, so the screen never includes it.
class HomeControl : public ModeControl {
public:
    virtual RecordManager* GetRecordManager() const = 0;
    virtual MusicPlayerManager* MusicPlayer() const = 0;

protected:
    ~HomeControl() = default;
};
