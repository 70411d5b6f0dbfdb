#pragma once
#include "engine/core/Component.h"

// The sound board's player. Only its name exists so far; the home scene does not carry one yet,
// so the sound-board button finds none and opens nothing.
class MusicPlayerManager : public wp::Component {
public:
    void Show() { }
};
