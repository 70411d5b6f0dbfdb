#pragma once
#include "engine/core/Component.h"
#include "engine/core/Connection.h"

#include <functional>
#include <vector>

namespace wp {
class Button;
class Object;
} // namespace wp

// Escape in the window, or a phone's back key: the back or close button of the top-most view
// that has one is pressed, as a tap would press it (same handler, sounds, ads and logs). The
// top-most view is what a tap in the middle of the screen would land on: a full-screen ad or
// native view, else a popup, else the screen; when the middle shows no view (the AR camera
// picture) the top-most showing popup, else screen, of the UI manager's layers counts. A view
// without a tappable back or close button ignores the key (the home screen has none, a
// full-screen ad's close button comes after its first 3 s, a ringing call has only answer and
// decline), and nothing else behind it is tried. While a blocker says so (a recording) the key
// does nothing at all.
class BackKey : public wp::Component {
public:
    void AddBlocker(std::function<bool()> blocked) { _blockers.push_back(std::move(blocked)); }
    // What the key does; the button it pressed, or null.
    wp::Button* GoBack();

    // The view the key acts on now, or null.
    wp::Object* TopView() const;
    // The tappable back or close button of a view (one a tap could press), or null.
    static wp::Button* BackButtonOf(wp::Object* view);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<std::function<bool()>> _blockers;
    wp::Connection _key;
};
