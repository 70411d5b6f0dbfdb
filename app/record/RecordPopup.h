#pragma once
#include "app/shell/PopupBase.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiRef.h"

#include <string>

namespace wp {
class Button;
class InputField;
} // namespace wp

// Asks for the name of a clip just recorded. Save gives the "save_click" interstitial its chance
// and then raises OnSaveRecord with the typed name (as typed, spaces included) or, when nothing
// was typed, the default name; Cancel raises OnCancelRecord. Either way the popup hides at once.
class RecordPopup : public PopupBase {
public:
    wp::UiRef<wp::InputField> _inputField;
    wp::UiRef<wp::Button> _saveButton;
    wp::UiRef<wp::Button> _cancelButton;
    wp::UiEvent<const std::string&> OnSaveRecord;
    wp::UiEvent<> OnCancelRecord;

    void OnInit(UIManager* uiManager) override;
    // Shown without the pop-in, with an empty name field and the MREC in its custom place.
    void OnShow() override;
    void OnSaveButtonClicked();
    void OnCancelButtonClicked();
};
