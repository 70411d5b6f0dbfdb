#pragma once
#include "engine/core/Component.h"
#include "engine/ui/UiRef.h"

#include <vector>

// Lays a view's parts out in the area the shown ads leave free (`AdCover`), and follows when an
// ad appears, moves or goes:
// - targets: a view's fixed bottom controls, moved up together (sliding) until the lowest of them
//   ends above any ad under them, and back down when it goes;
// - shortened: shortened from below by the targets' lift, their top kept;
// - fitted: scroll views whose lower part an ad covers end above it, so every row can be
//   scrolled into reach (the rows under the ad are clipped, never tapped through it), and take
//   the room back when the ad goes;
// - a popup's panel (`FitPanel`): moved up, and made smaller when even that is not enough, so the
//   whole panel stays above the ads.
// The ads themselves keep their place.
class AdClearance : public wp::Component {
public:
    // Space left between a view's parts and the ad below them (an ad's small buttons ask for
    // more room of their own, AdCover::AddView).
    static constexpr float Margin = 4;
    // The highest a fitted popup panel goes: the top of the screen with this margin.
    static constexpr float TopMargin = 40;
    // Canvas units per second of real time (about 0.2 s for the tallest lift).
    static constexpr float SlideSpeed = 4000;

    // Moved together, so their layout among themselves stays.
    std::vector<wp::UiRef<wp::Object>> _targets {};
    // Shortened from below by the lift, their top kept: what sits above the targets ends above
    // them instead of behind them. A vertical scroll view among them that shows its end (the
    // newest line of a conversation) keeps showing it while its height changes.
    std::vector<wp::UiRef<wp::Object>> _shortened {};
    // Each shortened from below on its own until it ends above the ads under it.
    std::vector<wp::UiRef<wp::Object>> _fitted {};

    // The popup's panel lives in area (stretched over the popup's root, pivot at its top), placed
    // there by anchors at one point; its authored place is read from its own place and size.
    void FitPanel(wp::Object* area, wp::Object* panel);

    // Fits the lists and the panel to the ads shown now (the lift slides on in LateUpdate).
    void Fit();

    // How far the targets are lifted now (canvas units).
    float Lift() const { return _lift; }
    // How much the popup panel is made smaller now (1: not at all).
    float PanelScale() const { return _panelScale; }

protected:
    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    float WantedLift() const;
    void Move(float by);
    void FitScrollViews();
    void FitPanelNow();
    static void Shorten(wp::Object& object, float by);

    float _lift { 0 };
    // The targets' places before the lift, put back exactly once it is gone (steps of real
    // time do not add up to nothing in floating point).
    std::vector<wp::Vec2> _rest;
    std::vector<float> _cuts;
    wp::UiRef<wp::Object> _area;
    wp::UiRef<wp::Object> _panel;
    float _panelScale { 1 };
    float _panelShift { 0 };
};
