#include "engine/render/TextCache.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace wp {

namespace {
    constexpr int kMinPixelSize = 1;
    constexpr int kMaxPixelSize = 512;
    constexpr int kBold = 1;
    constexpr int kItalic = 2;
    constexpr size_t kMaxEntries = 4096;

    // Byte length of the UTF-8 sequence starting with c (1 for stray continuation bytes).
    size_t CodePointLength(unsigned char c)
    {
        if (c >= 0xF0)
            return 4;
        if (c >= 0xE0)
            return 3;
        if (c >= 0xC0)
            return 2;
        return 1;
    }

    int TextWidth(TTF_Font* font, const std::string& s)
    {
        if (s.empty())
            return 0;
        int w = 0, h = 0;
        TTF_SizeUTF8(font, s.c_str(), &w, &h);
        return w;
    }
}

size_t TextCache::KeyHash::operator()(const Key& k) const
{
    size_t h = std::hash<std::string> {}(k.text);
    auto mix = [&h](int v) { h ^= static_cast<size_t>(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    for (int v : { k.pixelSize, k.style, k.wrapWidth, k.lineAlign, k.lineSpacingMilli, k.maxHeight, k.bestFitMinSize, k.fitWidth })
        mix(v);
    mix(static_cast<int>(k.color));
    return h;
}

TextCache::TextCache(SDL_Renderer* renderer) : _renderer(renderer)
{
    if (TTF_Init() != 0)
        Log::Error("Text rendering unavailable: {}", TTF_GetError());
}

TextCache::~TextCache()
{
    for (auto& [key, entry] : _images)
        if (entry.image.texture)
            SDL_DestroyTexture(entry.image.texture);
    for (auto& [key, font] : _fonts)
        if (font)
            TTF_CloseFont(font);
    TTF_Quit();
}

void TextCache::SetFontFolder(std::filesystem::path folder)
{
    _fontFolder = std::move(folder);
    _reportedFontError = false;
}

TTF_Font* TextCache::Font(int pixelSize, int style)
{
    auto key = std::make_pair(style, pixelSize);
    auto it = _fonts.find(key);
    if (it != _fonts.end())
        return it->second;
    auto file = _fontFolder / ((style & kBold) ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
    if (!font) {
        if (!_reportedFontError)
            Log::Error("Font not found: {} ({})", file.string(), TTF_GetError());
        _reportedFontError = true;
    } else if (style & kItalic) {
        // A slanted face of each weight keeps to the two font files.
        TTF_SetFontStyle(font, TTF_STYLE_ITALIC);
    }
    _fonts[key] = font;
    return font;
}

void TextCache::FillKey(const TextRequest& r)
{
    _probe.text.assign(r.text);
    _probe.pixelSize = std::clamp(r.pixelSize, kMinPixelSize, kMaxPixelSize);
    _probe.style = (r.weight == TextWeight::Bold ? kBold : 0) | (r.italic ? kItalic : 0);
    _probe.wrapWidth = std::max(0, r.wrapWidth);
    _probe.lineAlign = static_cast<int>(r.lineAlign);
    _probe.lineSpacingMilli = static_cast<int>(std::lround(std::max(0.f, r.lineSpacing) * 1000));
    _probe.maxHeight = std::max(0, r.maxHeight);
    _probe.bestFitMinSize = r.bestFitMinSize > 0 ? std::clamp(r.bestFitMinSize, kMinPixelSize, _probe.pixelSize) : 0;
    _probe.fitWidth = std::max(0, r.fitWidth > 0 ? r.fitWidth : r.wrapWidth);
    _probe.color = (static_cast<uint32_t>(r.color.r) << 16) | (static_cast<uint32_t>(r.color.g) << 8) | r.color.b;
}

TextCache::Layout TextCache::LayOutAt(const Key& key, int pixelSize)
{
    Layout out;
    out.pixelSize = pixelSize;
    TTF_Font* font = Font(pixelSize, key.style);
    if (!font)
        return out;
    // Paragraphs at '\n'; each is broken greedily at spaces to fit the wrap width.
    size_t start = 0;
    const std::string& text = key.text;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.pop_back();
        if (key.wrapWidth <= 0 || TextWidth(font, paragraph) <= key.wrapWidth) {
            out.lines.push_back(paragraph);
        } else {
            std::string line;
            size_t i = 0;
            while (i < paragraph.size()) {
                // Next word with the spaces before it.
                size_t wordStart = i;
                while (i < paragraph.size() && paragraph[i] == ' ')
                    ++i;
                while (i < paragraph.size() && paragraph[i] != ' ')
                    ++i;
                std::string word = paragraph.substr(wordStart, i - wordStart);
                std::string candidate = line + word;
                if (line.empty() || TextWidth(font, candidate) <= key.wrapWidth) {
                    line = std::move(candidate);
                } else {
                    out.lines.push_back(line);
                    size_t firstChar = word.find_first_not_of(' ');
                    line = firstChar == std::string::npos ? std::string() : word.substr(firstChar);
                }
                // A word wider than the line is broken between code points.
                while (TextWidth(font, line) > key.wrapWidth) {
                    size_t cut = 0, fit = 0;
                    while (cut < line.size()) {
                        size_t next = cut + CodePointLength(static_cast<unsigned char>(line[cut]));
                        if (TextWidth(font, line.substr(0, next)) > key.wrapWidth)
                            break;
                        cut = fit = next;
                    }
                    if (fit == 0)
                        fit = CodePointLength(static_cast<unsigned char>(line[0]));
                    out.lines.push_back(line.substr(0, fit));
                    line.erase(0, fit);
                }
            }
            out.lines.push_back(line);
        }
        start = end + 1;
    }
    for (auto& line : out.lines) {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
    }

    int fontHeight = TTF_FontHeight(font);
    out.step = std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(font) * (static_cast<float>(key.lineSpacingMilli) / 1000.f))));
    auto heightOf = [&](size_t n) { return n == 0 ? 0 : fontHeight + static_cast<int>(n - 1) * out.step; };
    if (key.maxHeight > 0) {
        // Layout sizes come from canvas units and drawing from scaled pixels; a little slack keeps
        // a rectangle sized to its text from losing the last line to rounding.
        int slack = fontHeight / 4 + 1;
        size_t keep = out.lines.size();
        while (keep > 1 && heightOf(keep) > key.maxHeight + slack)
            --keep;
        if (keep < out.lines.size() || heightOf(keep) > key.maxHeight + slack)
            out.fits = false;
        out.lines.resize(keep);
    }
    for (const auto& line : out.lines) {
        out.widths.push_back(TextWidth(font, line));
        out.width = std::max(out.width, out.widths.back());
    }
    if (key.fitWidth > 0 && out.width > key.fitWidth)
        out.fits = false;
    out.height = heightOf(out.lines.size());
    return out;
}

TextCache::Layout TextCache::LayOut(const Key& key)
{
    if (key.bestFitMinSize <= 0)
        return LayOutAt(key, key.pixelSize);
    Layout best = LayOutAt(key, key.pixelSize);
    if (best.fits)
        return best;
    // The largest size that fits, by bisection (fitting only gets easier as the size drops).
    int lo = key.bestFitMinSize, hi = key.pixelSize - 1;
    Layout found = LayOutAt(key, lo);
    if (!found.fits)
        return found;
    while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        Layout l = LayOutAt(key, mid);
        if (l.fits) {
            lo = mid;
            found = std::move(l);
        } else {
            hi = mid - 1;
        }
    }
    return found;
}

SDL_Texture* TextCache::RenderLayout(const Layout& layout, int style, TextLineAlign align, SDL_Color color)
{
    TTF_Font* font = Font(layout.pixelSize, style);
    if (!font || layout.width <= 0 || layout.height <= 0)
        return nullptr;
    SDL_Color ink { color.r, color.g, color.b, 255 };
    SDL_Surface* block = nullptr;
    if (layout.lines.size() == 1) {
        block = TTF_RenderUTF8_Blended(font, layout.lines[0].c_str(), ink);
        ++_renders;
    } else {
        block = SDL_CreateRGBSurfaceWithFormat(0, layout.width, layout.height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!block)
            return nullptr;
        // Transparent ink, so blending the glyph edges in keeps their colour.
        SDL_FillRect(block, nullptr, SDL_MapRGBA(block->format, ink.r, ink.g, ink.b, 0));
        for (size_t i = 0; i < layout.lines.size(); ++i) {
            if (layout.lines[i].empty())
                continue;
            SDL_Surface* line = TTF_RenderUTF8_Blended(font, layout.lines[i].c_str(), ink);
            ++_renders;
            if (!line)
                continue;
            int free = layout.width - layout.widths[i];
            int x = align == TextLineAlign::Center ? free / 2 : (align == TextLineAlign::Right ? free : 0);
            SDL_Rect dst { x, static_cast<int>(i) * layout.step, line->w, line->h };
            SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(line, nullptr, block, &dst);
            SDL_FreeSurface(line);
        }
    }
    if (!block)
        return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(_renderer, block);
    SDL_FreeSurface(block);
    if (texture)
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

const TextImage* TextCache::Get(const TextRequest& request)
{
    if (request.text.empty())
        return nullptr;
    FillKey(request);
    auto it = _images.find(_probe);
    if (it != _images.end()) {
        it->second.lastUsed = _frame;
        return it->second.image.texture ? &it->second.image : nullptr;
    }
    Layout layout = LayOut(_probe);
    Image entry;
    entry.lastUsed = _frame;
    entry.image.texture = RenderLayout(layout, _probe.style, request.lineAlign, request.color);
    if (entry.image.texture) {
        // A single line is rendered at its own size, which can differ from the measure by the
        // italic overhang; the texture's size is the truth.
        SDL_QueryTexture(entry.image.texture, nullptr, nullptr, &entry.image.width, &entry.image.height);
        entry.image.pixelSize = layout.pixelSize;
        entry.image.lines = static_cast<int>(layout.lines.size());
    }
    auto [inserted, ok] = _images.emplace(_probe, entry);
    return inserted->second.image.texture ? &inserted->second.image : nullptr;
}

Vec2 TextCache::Measure(const TextRequest& request)
{
    if (request.text.empty())
        return {};
    FillKey(request);
    _probe.color = 0;
    auto it = _measured.find(_probe);
    if (it != _measured.end()) {
        it->second.lastUsed = _frame;
        return it->second.size;
    }
    // Headless runs measure every frame but may never draw (and so never age the cache); a text
    // that changes every frame (a timer) must not grow it without bound.
    if (_measured.size() > kMaxEntries)
        _measured.clear();
    Layout layout = LayOut(_probe);
    Measured m { { static_cast<float>(layout.width), static_cast<float>(layout.height) }, _frame };
    _measured.emplace(_probe, m);
    return m.size;
}

void TextCache::Age(int keepFrames)
{
    ++_frame;
    if (_frame % 60 != 0)
        return;
    for (auto it = _images.begin(); it != _images.end();) {
        if (_frame - it->second.lastUsed > keepFrames) {
            if (it->second.image.texture)
                SDL_DestroyTexture(it->second.image.texture);
            it = _images.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(_measured, [&](const auto& kv) { return _frame - kv.second.lastUsed > keepFrames; });
}

size_t TextCache::Bytes() const
{
    size_t bytes = 0;
    for (const auto& [key, entry] : _images)
        bytes += static_cast<size_t>(entry.image.width) * static_cast<size_t>(entry.image.height) * 4;
    return bytes;
}

void TextCache::Trim(int64_t since)
{
    size_t bytes = Bytes();
    if (bytes <= _budget)
        return;
    std::vector<decltype(_images)::iterator> idle;
    for (auto it = _images.begin(); it != _images.end(); ++it)
        if (it->second.lastUsed < since)
            idle.push_back(it);
    std::sort(idle.begin(), idle.end(), [](const auto& a, const auto& b) { return a->second.lastUsed < b->second.lastUsed; });
    for (auto it : idle) {
        if (bytes <= _budget)
            break;
        bytes -= static_cast<size_t>(it->second.image.width) * static_cast<size_t>(it->second.image.height) * 4;
        if (it->second.image.texture)
            SDL_DestroyTexture(it->second.image.texture);
        _images.erase(it);
    }
}

} // namespace wp
