/*
 * Fills and builds one tappable language row. Build wires icon, name and mark into the item and
 * hooks the button once; SetData later swaps the record and the handler, which the hook looks up
 * at the moment of the tap. The mark object itself holds the selected state, so there is no
 * separate flag to keep in step.
 */
#include "app/services/LanguageUIItem.h"

#include "app/shell/PopupLayout.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

void LanguageUIItem::SetData(const LanguageConfigItem* data, std::function<void()> onClick)
{
    // A null record only hides the row; the cached record, the handler and the mark stay as they
    // were.
    if (!data) {
        GetObject()->SetActive(false);
        return;
    }
    GetObject()->SetActive(true);
    _cachedData = *data;
    _onClick = std::move(onClick);
    if (_imgIcon)
        _imgIcon->SetSprite(data->Icon);
    if (_txtName)
        _txtName->SetText(data->Language);
    // A row filled a second time may still carry the mark of its former record.
    SetSelected(false);
}

void LanguageUIItem::SetSelected(bool selected)
{
    if (_goSelected)
        _goSelected->SetActive(selected);
}

// Without a mark object the answer is false, whatever SetSelected was given.
bool LanguageUIItem::IsSelected() const
{
    return _goSelected && _goSelected->ActiveSelf();
}

wp::Object* LanguageUIItem::Build(wp::Runtime& rt, wp::Object* parent)
{
    using L = PopupLayout;
    constexpr float W = 740, H = 150;
    wp::Object* row = L::Element(rt, parent, "_cellItem", { 0, 0, W, H });
    auto* back = row->AddComponent<wp::Image>();
    L::RoundedBack(*back, L::RowTint);
    auto* item = row->AddComponent<LanguageUIItem>();

    wp::Object* icon = L::Element(rt, row, "_imgIcon", { 34, 30, 135, 90 });
    auto* iconImage = icon->AddComponent<wp::Image>();
    iconImage->SetPreserveAspect(true);
    iconImage->SetRaycastTarget(false);
    item->_imgIcon = iconImage;
    item->_txtName = L::Label(rt, row, "_txtName", { 200, 0, 400, H }, "", 56, wp::TextAnchor::MiddleLeft, L::Ink,
        false, true);
    // Spans 610 to 706 of the 740 width: clear of the name, which ends at 600, and 34 from the
    // edge like the icon.
    wp::Object* mark = L::Element(rt, row, "_goSelected", { W - 130, 27, 96, 96 });
    auto* markImage = mark->AddComponent<wp::Image>();
    markImage->SetSprite("icon_check.png");
    markImage->SetRaycastTarget(false);
    item->_goSelected = mark;
    mark->SetActive(false);

    // Part of the template, so every copy of the row runs the handler its popup gave it.
    auto* button = row->AddComponent<wp::Button>();
    item->Own(button->onClick.AddListener([me = item] {
        if (me->_onClick)
            me->_onClick();
    }));
    return row;
}
