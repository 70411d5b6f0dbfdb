#pragma once
#include "app/data/LanguageConfigItem.h"
#include "engine/core/Component.h"
#include "engine/ui/UiRef.h"

#include <optional>

namespace wp {
class Image;
class Object;
class Runtime;
class Text;
} // namespace wp

// One row of the language popup: the language's flag and name, and a mark when it is the one
// picked. The row's own button calls the popup's row handler with this row.
class LanguageUIItem : public wp::Component {
public:
    // With a record: shows the row, remembers the record, sets the flag from Icon and the name
    // from Language, hides the mark. With none: hides the row.
    void SetData(const LanguageConfigItem* data);
    void SetSelected(bool selected);
    bool IsSelected() const;
    const std::optional<LanguageConfigItem>& Data() const { return _cachedData; }

    // The row template (named "_cellItem" by the popup that holds it).
    static wp::Object* Build(wp::Runtime& runtime, wp::Object* parent);

private:
    wp::UiRef<wp::Image> _imgIcon;
    wp::UiRef<wp::Text> _txtName;
    wp::UiRef<wp::Object> _goSelected;
    std::optional<LanguageConfigItem> _cachedData;
};
