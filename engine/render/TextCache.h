#pragma once
#include "engine/core/Math.h"

#include <SDL.h>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoLayout PangoLayout;

namespace wp {

enum class TextWeight { Regular, Bold };
enum class TextLineAlign { Left, Center, Right };

// One piece of text to set. Sizes are pixels of whatever it is set for (output pixels when
// drawing, canvas units when measuring for layout).
struct TextRequest {
    std::string_view text;
    int pixelSize { 32 };
    TextWeight weight { TextWeight::Regular };
    bool italic { false };
    int wrapWidth { 0 };                             // > 0: words wrap at this width
    TextLineAlign lineAlign { TextLineAlign::Left }; // lines within the block
    float lineSpacing { 1 };                         // multiple of the font's line height
    int maxHeight { 0 };                             // > 0: lines below it are left out (the first stays)
    // Best fit: > 0 shrinks pixelSize (down to this) until the block fits fitWidth x maxHeight.
    int bestFitMinSize { 0 };
    int fitWidth { 0 }; // for best fit without wrapping; defaults to wrapWidth
    // Baked into the glyphs: the software renderer blits unmodulated textures several times
    // faster than colour-modulated ones. Alpha is not baked (fades would fill the cache).
    SDL_Color color { 255, 255, 255, 255 };
};

struct TextImage {
    SDL_Texture* texture { nullptr }; // glyphs in the request's colour, with alpha
    int width { 0 };
    int height { 0 };
    int pixelSize { 0 }; // the size used (best fit may have chosen a smaller one)
    int lines { 0 };
};

// Text set with Pango (HarfBuzz shaping, fonts found by fontconfig): DejaVu Sans first, so Latin
// and Vietnamese look as they always did, and whatever font the system has for the rest (colour
// emoji from Noto Color Emoji, other scripts). Lines are broken where Unicode allows (a word longer
// than the line between grapheme clusters), aligned, spaced and truncated here; a block cut short
// ends its last line with an ellipsis. Text textures are kept by what they show (text, size,
// style, wrapping, colour), so steady frames render no glyphs; entries that go unused for a while
// are dropped. Measuring ignores the colour.
class TextCache {
public:
    explicit TextCache(SDL_Renderer* renderer);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The first font family asked for (fontconfig falls back from it per character).
    void SetFontFamily(std::string family);

    // Null for empty text (or only line breaks) or when the font cannot be opened (logged once).
    const TextImage* Get(const TextRequest& request);
    // Width and height of the block, without making a texture (layout asks every frame).
    Vec2 Measure(const TextRequest& request);
    // The lines the block is set in, as drawn (an ellipsis ends a block cut short).
    std::vector<std::string> Lines(const TextRequest& request);

    // Called once per drawn frame; drops text not used for `keepFrames` frames.
    void Age(int keepFrames = 300);
    // Counts drawn frames (Age).
    int64_t FrameNumber() const { return _frame; }
    // Drops text textures not used since frame `since`, least recently used first, until the
    // textures kept fit the budget (bytes at 4 per pixel). What the last frame drew stays.
    void Trim(int64_t since);
    void SetBudget(size_t bytes) { _budget = bytes; }
    size_t Bytes() const;
    static constexpr size_t kDefaultBudget = 4u << 20;
    size_t Size() const { return _images.size(); }
    // Lines rendered to pixels since creation (tests check that steady frames add none).
    int64_t RenderCount() const { return _renders; }

private:
    struct Key {
        std::string text;
        int pixelSize { 0 };
        int style { 0 };
        int wrapWidth { 0 };
        int lineAlign { 0 };
        int lineSpacingMilli { 1000 };
        int maxHeight { 0 };
        int bestFitMinSize { 0 };
        int fitWidth { 0 };
        uint32_t color { 0 };
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct LayoutDeleter {
        void operator()(PangoLayout* layout) const;
    };
    using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;
    struct Line {
        PangoLayout* layout { nullptr }; // the block's, or the ellipsized last line's
        int index { 0 };                 // its line in that layout
        int width { 0 };                 // without trailing spaces
        int offset { 0 };                // left edge of the line's logical box in the layout
        int baseline { 0 };
    };
    struct Layout {
        LayoutPtr block;
        LayoutPtr ellipsized;
        std::vector<Line> lines;
        int width { 0 };
        int height { 0 };
        int pixelSize { 0 };
        bool fits { true };
    };
    struct Metrics {
        int ascent { 0 };
        int descent { 0 };
        int lineHeight { 0 };
    };
    struct Image {
        TextImage image;
        int64_t lastUsed { 0 };
    };
    struct Measured {
        Vec2 size;
        int64_t lastUsed { 0 };
    };

    LayoutPtr NewLayout(std::string_view text, int pixelSize, int style);
    const Metrics& FontMetrics(int pixelSize, int style);
    void FillKey(const TextRequest& request);
    Layout LayOut(const Key& key);
    Layout LayOutAt(const Key& key, int pixelSize);
    SDL_Texture* RenderLayout(const Layout& layout, TextLineAlign align, SDL_Color color);

    SDL_Renderer* _renderer;
    PangoFontMap* _fontMap { nullptr };
    PangoContext* _context { nullptr };
    std::string _family { "DejaVu Sans" };
    std::map<std::pair<int, int>, Metrics> _metrics; // (style, pixel size)
    std::unordered_map<Key, Image, KeyHash> _images;
    std::unordered_map<Key, Measured, KeyHash> _measured;
    Key _probe {}; // reused lookup key: a cache hit allocates nothing
    int64_t _frame { 0 };
    int64_t _renders { 0 };
    size_t _budget { kDefaultBudget };
};

} // namespace wp
