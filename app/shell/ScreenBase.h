/*
 * Answers Screen from GetLayer, whatever SetUILayer stored in the base.
 */
#pragma once
#include "app/shell/UIBase.h"

// A full screen.
class ScreenBase : public UIBase {
public:
    EUILayer GetLayer() const override { return EUILayer::Screen; }
};
