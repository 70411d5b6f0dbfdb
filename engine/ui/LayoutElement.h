/*
 * Holds one object's layout wishes as plain stored values, which the layout code reads through the
 * LayoutElementSource getters. The setters only store: they neither check the value nor request a
 * new layout pass.
 */
#pragma once
#include "engine/core/Component.h"
#include "engine/ui/LayoutElementSource.h"

namespace wp {

// Overrides the sizes an object reports to layout groups and fitters (-1: no override).
class LayoutElement : public Component, public LayoutElementSource {
public:
    float MinWidth() const override { return _minWidth; }
    float PreferredWidth() const override { return _preferredWidth; }
    float FlexibleWidth() const override { return _flexibleWidth; }
    float MinHeight() const override { return _minHeight; }
    float PreferredHeight() const override { return _preferredHeight; }
    float FlexibleHeight() const override { return _flexibleHeight; }
    int LayoutPriority() const override { return _layoutPriority; }
    bool IgnoreLayout() const override { return _ignoreLayout; }

    void SetMinWidth(float v) { _minWidth = v; }
    void SetPreferredWidth(float v) { _preferredWidth = v; }
    void SetFlexibleWidth(float v) { _flexibleWidth = v; }
    void SetMinHeight(float v) { _minHeight = v; }
    void SetPreferredHeight(float v) { _preferredHeight = v; }
    void SetFlexibleHeight(float v) { _flexibleHeight = v; }
    void SetLayoutPriority(int p) { _layoutPriority = p; }
    void SetIgnoreLayout(bool on) { _ignoreLayout = on; }

private:
    // Negative means no opinion, so a fresh element leaves all six sizes to the object's other
    // sources. Zero is a real opinion and can override a larger size of lower priority.
    float _minWidth { -1 };
    float _preferredWidth { -1 };
    float _flexibleWidth { -1 };
    float _minHeight { -1 };
    float _preferredHeight { -1 };
    float _flexibleHeight { -1 };
    // One above the interface's default of 0, so a size set here beats a source that keeps that
    // default.
    int _layoutPriority { 1 };
    bool _ignoreLayout { false };
};

} // namespace wp
