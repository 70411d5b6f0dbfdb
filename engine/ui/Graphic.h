#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace wp {

enum class GraphicKind { Image, RawImage, Text };

// A drawn element: Image, RawImage or Text. At most one graphic per object.
// What the renderer draws for it: colour × tint, alpha × the canvas-group alpha of the draw item.
class Graphic : public Component {
public:
    virtual GraphicKind Kind() const = 0;

    const Color& GetColor() const { return _color; }
    void SetColor(Color color) { _color = color; }
    void SetAlpha(float alpha) { _color.a = alpha; }
    // Receives touches (and so blocks them from what lies behind).
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool on)
    {
        _raycastTarget = on;
        MarkObjectChanged();
    }
    // A multiplier set by a control's colour transition (pressed, disabled); not part of the
    // colour the app sets or the automation reports.
    const Color& Tint() const { return _tint; }
    void SetTint(Color tint) { _tint = tint; }

private:
    Color _color {};
    Color _tint {};
    bool _raycastTarget { true };
};

} // namespace wp
