#pragma once
#include "engine/core/Tween.h"
#include "engine/platform/Toasts.h"

#include <deque>
#include <memory>
#include <string>

namespace wp {
class Object;
class Runtime;
} // namespace wp

// Toasts drawn by the app itself: a dark rounded note near the bottom of the screen, over
// everything, that lets touches through. One note at a time, for 2 s (short) or 3.5 s (long);
// later ones wait their turn. Each request is also a `toast` event of the runtime's event log.
class ToastOverlay : public wp::Toasts {
public:
    static constexpr double ShortSeconds = 2.0;
    static constexpr double LongSeconds = 3.5;
    static constexpr const char* CanvasName = "Toasts";
    static constexpr const char* NoteName = "Toast";

    explicit ToastOverlay(wp::Runtime& runtime);
    ToastOverlay(const ToastOverlay&) = delete;
    ToastOverlay& operator=(const ToastOverlay&) = delete;

    void Show(const std::string& text, wp::ToastDuration duration = wp::ToastDuration::Short) override;

    // The note on screen now; empty when none.
    const std::string& Current() const { return _current; }
    size_t Waiting() const { return _queue.size(); }

private:
    struct Pending {
        std::string text;
        wp::ToastDuration duration;
    };
    void ShowNext();
    wp::Object* Note();

    wp::Runtime& _runtime;
    wp::ScopedTween _timer; // of the note on screen
    std::deque<Pending> _queue;
    std::string _current;
    std::weak_ptr<wp::Object> _canvas;
};
