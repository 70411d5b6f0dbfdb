#pragma once

namespace wp {
class Object;
class Runtime;
} // namespace wp

// The authored layouts of the recording views, stored as view templates: "Prefabs/RecordPopup"
// (name field, keep and delete), "Prefabs/AlbumRecordScreen" (top bar, the clip list, the
// saved-to-gallery note) and "Prefabs/RecordShowerScreen" (the clip full screen with its name and
// the play/pause button). The record button belongs to the AR screen's own layout.
class RecordViews {
public:
    static void Register(wp::Runtime& runtime);
    static wp::Object* BuildRecordPopup(wp::Object* parent);
    static wp::Object* BuildAlbumRecordScreen(wp::Object* parent);
    static wp::Object* BuildRecordShowerScreen(wp::Object* parent);
};
