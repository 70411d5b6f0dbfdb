#pragma once
#include <string>

namespace wp {

enum class ToastDuration { Short, Long };

// Short notes of the phone system shown over everything for a moment ("Ads not ready yet!").
// Notes asked for while one is on screen wait for their turn.
class Toasts {
public:
    virtual ~Toasts() = default;
    virtual void Show(const std::string& text, ToastDuration duration = ToastDuration::Short) = 0;
};

} // namespace wp
