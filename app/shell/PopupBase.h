#pragma once
#include "app/shell/UIBase.h"

// A popup, drawn on the layer above screens (unless it overrides its layer).
class PopupBase : public UIBase {
public:
    EUILayer GetLayer() const override { return EUILayer::Popup; }
};
