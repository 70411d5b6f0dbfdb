#pragma once
#include "engine/core/Math.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// Text set with SDL_ttf and the DejaVu Sans fonts (regular, bold; Vietnamese and the rest of
// Latin are covered): lines broken at spaces (or inside a word longer than the line), aligned,
// spaced and truncated here, glyphs rendered blended per line. Text textures are kept by what
// they show (text, size, style, wrapping, colour), so steady frames render no glyphs; entries
// that go unused for a while are dropped. Measuring ignores the colour.
class TextCache {
public:
    explicit TextCache(SDL_Renderer* renderer);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Folder holding DejaVuSans.ttf and DejaVuSans-Bold.ttf.
    void SetFontFolder(std::filesystem::path folder);

    // Null for empty text (or only line breaks) or when the font cannot be opened (logged once).
    const TextImage* Get(const TextRequest& request);
    // Width and height of the block, without making a texture (layout asks every frame).
    Vec2 Measure(const TextRequest& request);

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
    struct Layout {
        std::vector<std::string> lines;
        std::vector<int> widths;
        int width { 0 };
        int height { 0 };
        int pixelSize { 0 };
        int step { 0 }; // distance between line tops
        bool fits { true };
    };
    struct Image {
        TextImage image;
        int64_t lastUsed { 0 };
    };
    struct Measured {
        Vec2 size;
        int64_t lastUsed { 0 };
    };

    TTF_Font* Font(int pixelSize, int style);
    void FillKey(const TextRequest& request);
    Layout LayOut(const Key& key);
    Layout LayOutAt(const Key& key, int pixelSize);
    SDL_Texture* RenderLayout(const Layout& layout, int style, TextLineAlign align, SDL_Color color);

    SDL_Renderer* _renderer;
    std::filesystem::path _fontFolder { "/usr/share/fonts/truetype/dejavu" };
    std::map<std::pair<int, int>, TTF_Font*> _fonts; // (style, pixel size)
    std::unordered_map<Key, Image, KeyHash> _images;
    std::unordered_map<Key, Measured, KeyHash> _measured;
    Key _probe {}; // reused lookup key: a cache hit allocates nothing
    int64_t _frame { 0 };
    int64_t _renders { 0 };
    size_t _budget { kDefaultBudget };
    bool _reportedFontError { false };
};

} // namespace wp
