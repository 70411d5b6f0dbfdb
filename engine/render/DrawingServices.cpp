/*
 * Builds the drawing objects around one Renderer and registers three of them as runtime services,
 * so layout and recording can look them up by type. The destructor takes them out again, which
 * means the Runtime must outlive this object.
 */
#include "engine/render/DrawingServices.h"

#include "engine/core/Runtime.h"
#include "engine/render/CameraViewCapture.h"
#include "engine/render/FontTextMeasurer.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/PictureSizeProvider.h"
#include "engine/ui/SpriteSizeProvider.h"
#include "engine/ui/TextMeasurer.h"

namespace wp {

DrawingServices::DrawingServices(Runtime& runtime, Renderer& renderer, bool screenEveryFrame)
    : _runtime(runtime)
    , _frames(std::make_unique<FrameRenderer>(renderer))
    , _measurer(std::make_shared<FontTextMeasurer>(renderer))
    , _sizes(std::make_shared<PictureSizeProvider>(renderer))
{
    // Holds a reference to the FrameRenderer, so it is made after it.
    _capture = std::make_shared<CameraViewCapture>(_runtime, *_frames,
        screenEveryFrame ? CameraViewCapture::Source::ScreenFrames : CameraViewCapture::Source::OwnDrawing);
    auto& services = _runtime.GetServices();
    services.Provide<TextMeasurer>(_measurer);
    services.Provide<SpriteSizeProvider>(_sizes);
    services.Provide<CameraViewCapture>(_capture);
}

DrawingServices::~DrawingServices()
{
    auto& services = _runtime.GetServices();
    // Withdrawn only while the registered service is still this one; one provided since by another
    // owner stays in place.
    if (services.Find<TextMeasurer>() == _measurer.get())
        services.Provide<TextMeasurer>(nullptr);
    if (services.Find<SpriteSizeProvider>() == _sizes.get())
        services.Provide<SpriteSizeProvider>(nullptr);
    if (services.Find<CameraViewCapture>() == _capture.get())
        services.Provide<CameraViewCapture>(nullptr);
}

} // namespace wp
