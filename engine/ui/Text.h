#pragma once
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElementSource.h"
#include "engine/ui/TextStyle.h"

#include <string>

namespace wp {

// A UTF-8 text. Its preferred size (for layout groups and fitters) comes from the text measurer
// the renderer registers (TextMeasurer), or an estimate when there is none.
class Text : public Graphic, public LayoutElementSource {
public:
    GraphicKind Kind() const override { return GraphicKind::Text; }

    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }

    const TextStyle& Style() const { return _style; }
    TextStyle& MutableStyle() { return _style; }
    int FontSize() const { return _style.fontSize; }
    void SetFontSize(int size) { _style.fontSize = size; }
    TextAnchor Alignment() const { return _style.alignment; }
    void SetAlignment(TextAnchor a) { _style.alignment = a; }
    FontStyle GetFontStyle() const { return _style.fontStyle; }
    void SetFontStyle(FontStyle s) { _style.fontStyle = s; }
    void SetFont(std::string font) { _style.font = std::move(font); }
    void SetHorizontalOverflow(HorizontalWrap w) { _style.horizontalOverflow = w; }
    void SetVerticalOverflow(VerticalWrap w) { _style.verticalOverflow = w; }
    void SetLineSpacing(float s) { _style.lineSpacing = s; }

    float MinWidth() const override { return 0; }
    float PreferredWidth() const override;
    float MinHeight() const override { return 0; }
    float PreferredHeight() const override;

private:
    std::string _text;
    TextStyle _style {};
};

} // namespace wp
