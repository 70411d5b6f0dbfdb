/*
 * Estimates text size without font data, splitting at newlines and then filling lines word by
 * word. At font size 20 and line spacing 1, "aa bbb" wrapped at 45 needs 20 + 10 + 30 = 60, so it
 * breaks into two lines and gives {30, 46}.
 */
#include "engine/ui/TextMeasurer.h"

#include <algorithm>
#include <vector>

namespace wp {

namespace {
    size_t CodePoints(const std::string& s, size_t from, size_t to)
    {
        size_t n = 0;
        // UTF-8 continuation bytes (10xxxxxx) are skipped, so a two-byte letter counts once.
        for (size_t i = from; i < to; ++i)
            if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
                ++n;
        return n;
    }
}

Vec2 TextMeasurer::Estimate(const std::string& utf8, const TextStyle& style, float wrapWidth)
{
    if (utf8.empty())
        return {};
    const float em = static_cast<float>(style.fontSize);
    const float advance = em * 0.5f;
    const float lineHeight = em * 1.15f * style.lineSpacing;
    bool wrap = wrapWidth > 0 && style.horizontalOverflow == HorizontalWrap::Wrap;
    float widest = 0;
    int lines = 0;
    size_t start = 0;
    while (start <= utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string::npos)
            end = utf8.size();
        // Greedy word wrap of one paragraph.
        float lineWidth = 0;
        int paragraphLines = 1;
        size_t i = start;
        while (i < end) {
            size_t space = utf8.find(' ', i);
            // The next space may lie in a later paragraph, hence the cap at end.
            size_t wordEnd = std::min(space == std::string::npos ? end : space, end);
            float word = advance * CodePoints(utf8, i, wordEnd);
            float gap = lineWidth > 0 ? advance : 0;
            // A first word never wraps, so one wider than wrapWidth makes the result wider too.
            if (wrap && lineWidth > 0 && lineWidth + gap + word > wrapWidth) {
                widest = std::max(widest, lineWidth);
                ++paragraphLines;
                lineWidth = word;
            } else {
                lineWidth += gap + word;
            }
            i = wordEnd + 1;
        }
        widest = std::max(widest, lineWidth);
        lines += paragraphLines;
        if (end == utf8.size())
            break;
        // After a final newline start equals the size, and one more pass counts the empty last
        // line.
        start = end + 1;
    }
    return { widest, lines * lineHeight };
}

} // namespace wp
