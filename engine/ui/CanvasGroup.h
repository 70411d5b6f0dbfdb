#pragma once
#include "engine/core/Component.h"

namespace wp {

// Opacity and touch switches for a whole subtree. Alphas of nested groups multiply with each
// other and with each element's own colour alpha. blocksRaycasts = false makes the subtree
// invisible to touches (they reach what lies behind); interactable = false keeps the subtree
// blocking touches but stops its controls from reacting. Alpha 0 alone still blocks touches.
class CanvasGroup : public Component {
public:
    float Alpha() const { return _alpha; }
    void SetAlpha(float alpha) { _alpha = Clamp01(alpha); }
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on) { _interactable = on; }
    bool BlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool on)
    {
        _blocksRaycasts = on;
        MarkObjectChanged();
    }
    // The group's settings replace those of the groups above it instead of combining with them.
    bool IgnoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool on) { _ignoreParentGroups = on; }

private:
    static float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
    float _alpha { 1 };
    bool _interactable { true };
    bool _blocksRaycasts { true };
    bool _ignoreParentGroups { false };
};

} // namespace wp
