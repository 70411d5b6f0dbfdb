#pragma once
#include "app/data/LanguageConfigItem.h"
#include "engine/core/Component.h"
#include "engine/ui/UiRef.h"

#include <functional>
#include <optional>

namespace wp {
class Image;
class Object;
class Runtime;
class Text;
} // namespace wp

// One row of the language popup: the language's flag and name, and a mark when it is the one
// picked. A tap on the row runs the handler its popup gives with the record.
class LanguageUIItem : public wp::Component {
public:
    // With a record: shows the row, remembers the record, sets the flag from Icon and the name
    // from Language, hides the mark, and takes onClick for a tap on the row. With none: hides the
    // row.
    void SetData(const LanguageConfigItem* data, std::function<void()> onClick = {});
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
    std::function<void()> _onClick;
};
