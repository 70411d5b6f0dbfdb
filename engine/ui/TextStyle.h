#pragma once
#include "engine/ui/TextAnchor.h"

#include <string>

namespace wp {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class HorizontalWrap { Wrap, Overflow };
enum class VerticalWrap { Truncate, Overflow };

// How a text is set; what the renderer and the text measurer agree on.
struct TextStyle {
    std::string font;        // font name of the content; empty: the default font
    int fontSize { 14 };     // canvas units
    FontStyle fontStyle { FontStyle::Normal };
    TextAnchor alignment { TextAnchor::UpperLeft };
    HorizontalWrap horizontalOverflow { HorizontalWrap::Wrap };
    VerticalWrap verticalOverflow { VerticalWrap::Truncate };
    float lineSpacing { 1 }; // multiple of the font's line height
    bool bestFit { false };  // shrink (down to minSize) until the text fits its rectangle
    int bestFitMinSize { 10 };
    int bestFitMaxSize { 40 };
};

} // namespace wp
