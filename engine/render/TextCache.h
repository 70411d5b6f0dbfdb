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

namespace wp {

enum class TextWeight { Regular, Bold };
enum class TextLineAlign { Left, Center, Right };

// One piece of text to turn into pixels. Sizes are output pixels (the canvas scale applied).
struct TextRequest {
    std::string_view text;
    int pixelSize { 32 };
    TextWeight weight { TextWeight::Regular };
    bool italic { false };
    int wrapWidth { 0 };                           // 0: one line per '\n', never wrapped
    TextLineAlign lineAlign { TextLineAlign::Left }; // alignment of the lines of wrapped text
};

struct TextImage {
    SDL_Texture* texture { nullptr }; // white glyphs with alpha; tint with the colour modulation
    int width { 0 };
    int height { 0 };
};

// Fonts (SDL_ttf, DejaVu Sans regular and bold) by pixel size, and text textures by what they
// show, so steady frames draw cached textures and render no glyphs. Text is rendered white and
// coloured when drawn: a colour tween does not fill the cache. Entries that go unused for a while
// are dropped (Age). Text is UTF-8; the fonts cover Latin, Vietnamese included.
class TextCache {
public:
    explicit TextCache(SDL_Renderer* renderer);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Folder holding DejaVuSans.ttf and DejaVuSans-Bold.ttf.
    void SetFontFolder(std::filesystem::path folder);

    // Null for empty text or when the font cannot be opened (logged once).
    const TextImage* Get(const TextRequest& request);
    // Width and height the text takes (cached like Get).
    Vec2 Measure(const TextRequest& request);
    // Height of one line at that size.
    int LineHeight(int pixelSize, TextWeight weight = TextWeight::Regular);

    // Called once per drawn frame; drops text not drawn for `keepFrames` frames.
    void Age(int keepFrames = 300);
    size_t Size() const { return _entries.size(); }
    // Glyph renders since creation (tests check that steady frames add none).
    int64_t RenderCount() const { return _renders; }

private:
    struct Key {
        std::string text;
        int pixelSize;
        int style;
        int wrapWidth;
        int lineAlign;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Entry {
        TextImage image;
        int64_t lastUsed { 0 };
    };

    TTF_Font* Font(int pixelSize, TextWeight weight, bool italic);

    SDL_Renderer* _renderer;
    std::filesystem::path _fontFolder { "/usr/share/fonts/truetype/dejavu" };
    std::map<std::pair<int, int>, TTF_Font*> _fonts; // (style, pixel size)
    std::unordered_map<Key, Entry, KeyHash> _entries;
    Key _probe {}; // reused lookup key: a cache hit allocates nothing
    int64_t _frame { 0 };
    int64_t _renders { 0 };
    bool _reportedFontError { false };
};

} // namespace wp
