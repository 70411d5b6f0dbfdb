#pragma once

namespace wp {
class Object;
class Runtime;
} // namespace wp
class RecordButton;

// The authored layouts of the recording views, stored as view templates: "Prefabs/RecordPopup"
// (name field, keep and delete), "Prefabs/AlbumRecordScreen" (top bar, the clip list, the
// saved-to-gallery note) and "Prefabs/RecordShowerScreen" (the clip full screen with its name and
// the play/pause button). The AR screen places the record button with BuildRecordButton.
class RecordViews {
public:
    static void Register(wp::Runtime& runtime);
    static wp::Object* BuildRecordPopup(wp::Object* parent);
    static wp::Object* BuildAlbumRecordScreen(wp::Object* parent);
    static wp::Object* BuildRecordShowerScreen(wp::Object* parent);
    // The round record button (size x size at x, y of its parent): off and on icons, the
    // progress ring around them and the timer text under them.
    static RecordButton* BuildRecordButton(wp::Object* parent, float x, float y, float size);
};
