#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace wp {

enum class CanvasRenderMode {
    Overlay, // drawn over everything, the 3D view included
    Camera,  // drawn through the UI camera at planeDistance, so 3D objects can be in front of it
};

// The root of a UI tree. Its rectangle is the reference canvas (1080×1920 portrait); the
// renderer fits it into the window with one uniform scale, centred (UiSystem::CanvasToScreen).
// The renderer draws root canvases in order: Camera mode first, then Overlay; within a mode by
// sortingOrder, then in the order the canvases were enabled.
class Canvas : public Component {
public:
    static constexpr float kReferenceWidth = 1080;
    static constexpr float kReferenceHeight = 1920;
    static Vec2 ReferenceSize() { return { kReferenceWidth, kReferenceHeight }; }

    CanvasRenderMode RenderMode() const { return _renderMode; }
    void SetRenderMode(CanvasRenderMode mode) { _renderMode = mode; }
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    // Distance of the canvas plane from the UI camera in Camera mode (world units).
    float PlaneDistance() const { return _planeDistance; }
    void SetPlaneDistance(float distance) { _planeDistance = distance; }

    // Order in which canvases became enabled (ties of the sort).
    uint64_t EnableOrder() const { return _enableOrder; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    CanvasRenderMode _renderMode { CanvasRenderMode::Overlay };
    int _sortingOrder { 0 };
    float _planeDistance { 100 };
    uint64_t _enableOrder { 0 };
};

} // namespace wp
