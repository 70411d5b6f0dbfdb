#pragma once
#include "engine/core/Component.h"

// Puts the localisation service in the language the user chose last time (the user record's
// LanguageType), on its first frame, before anything is drawn. Placed in the home scene next to
// the DataManager. The language's name comes from the language table (the Language of the row
// whose Type matches), or is the language id when the table has no such row.
class LanguageStartup : public wp::Component {
public:
    // Applies the stored language now; false when there is nothing to apply it to.
    bool ApplyStoredLanguage();

protected:
    void Start() override { ApplyStoredLanguage(); }
};
