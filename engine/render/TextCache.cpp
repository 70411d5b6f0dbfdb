#include "engine/render/TextCache.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <functional>

namespace wp {

namespace {
    constexpr int kMinPixelSize = 1;
    constexpr int kMaxPixelSize = 512;
}

size_t TextCache::KeyHash::operator()(const Key& k) const
{
    size_t h = std::hash<std::string> {}(k.text);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(static_cast<size_t>(k.pixelSize));
    mix(static_cast<size_t>(k.style));
    mix(static_cast<size_t>(k.wrapWidth));
    mix(static_cast<size_t>(k.lineAlign));
    return h;
}

TextCache::TextCache(SDL_Renderer* renderer) : _renderer(renderer)
{
    if (TTF_Init() != 0)
        Log::Error("Text rendering unavailable: {}", TTF_GetError());
}

TextCache::~TextCache()
{
    for (auto& [key, entry] : _entries)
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

TTF_Font* TextCache::Font(int pixelSize, TextWeight weight, bool italic)
{
    int style = (weight == TextWeight::Bold ? 1 : 0) | (italic ? 2 : 0);
    auto key = std::make_pair(style, pixelSize);
    auto it = _fonts.find(key);
    if (it != _fonts.end())
        return it->second;
    auto file = _fontFolder / (weight == TextWeight::Bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
    if (!font) {
        if (!_reportedFontError)
            Log::Error("Font not found: {} ({})", file.string(), TTF_GetError());
        _reportedFontError = true;
    } else if (italic) {
        // DejaVu Sans has oblique files too, but a slanted regular face keeps one font per weight.
        TTF_SetFontStyle(font, TTF_STYLE_ITALIC);
    }
    _fonts[key] = font;
    return font;
}

int TextCache::LineHeight(int pixelSize, TextWeight weight)
{
    TTF_Font* font = Font(std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize), weight, false);
    return font ? TTF_FontLineSkip(font) : pixelSize;
}

const TextImage* TextCache::Get(const TextRequest& request)
{
    if (request.text.empty())
        return nullptr;
    int size = std::clamp(request.pixelSize, kMinPixelSize, kMaxPixelSize);
    _probe.text.assign(request.text);
    _probe.pixelSize = size;
    _probe.style = (request.weight == TextWeight::Bold ? 1 : 0) | (request.italic ? 2 : 0);
    _probe.wrapWidth = std::max(0, request.wrapWidth);
    _probe.lineAlign = request.wrapWidth > 0 ? static_cast<int>(request.lineAlign) : 0;
    auto it = _entries.find(_probe);
    if (it != _entries.end()) {
        it->second.lastUsed = _frame;
        return it->second.image.texture ? &it->second.image : nullptr;
    }

    TTF_Font* font = Font(size, request.weight, request.italic);
    Entry entry;
    entry.lastUsed = _frame;
    if (font) {
        SDL_Color white { 255, 255, 255, 255 };
        SDL_Surface* surface = nullptr;
        if (_probe.wrapWidth > 0) {
            int align = request.lineAlign == TextLineAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                : request.lineAlign == TextLineAlign::Right        ? TTF_WRAPPED_ALIGN_RIGHT
                                                                   : TTF_WRAPPED_ALIGN_LEFT;
            TTF_SetFontWrappedAlign(font, align);
            surface = TTF_RenderUTF8_Blended_Wrapped(font, _probe.text.c_str(), white, static_cast<Uint32>(_probe.wrapWidth));
        } else if (_probe.text.find('\n') != std::string::npos) {
            // Explicit line breaks without wrapping: a wrap length of 0 breaks at newlines only.
            TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_LEFT);
            surface = TTF_RenderUTF8_Blended_Wrapped(font, _probe.text.c_str(), white, 0);
        } else {
            surface = TTF_RenderUTF8_Blended(font, _probe.text.c_str(), white);
        }
        ++_renders;
        if (surface) {
            entry.image.texture = SDL_CreateTextureFromSurface(_renderer, surface);
            entry.image.width = surface->w;
            entry.image.height = surface->h;
            if (entry.image.texture)
                SDL_SetTextureBlendMode(entry.image.texture, SDL_BLENDMODE_BLEND);
            SDL_FreeSurface(surface);
        }
    }
    auto [inserted, ok] = _entries.emplace(_probe, entry);
    return inserted->second.image.texture ? &inserted->second.image : nullptr;
}

Vec2 TextCache::Measure(const TextRequest& request)
{
    const TextImage* image = Get(request);
    if (!image)
        return {};
    return { static_cast<float>(image->width), static_cast<float>(image->height) };
}

void TextCache::Age(int keepFrames)
{
    ++_frame;
    if (_frame % 60 != 0)
        return;
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (_frame - it->second.lastUsed > keepFrames) {
            if (it->second.image.texture)
                SDL_DestroyTexture(it->second.image.texture);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace wp
