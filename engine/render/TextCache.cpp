/*
 * Sets text with Pango, paints it with cairo into SDL textures, and caches both the textures and
 * the plain measurements. A request is first turned into a normalised key in the shared _probe
 * member, then looked up; on a miss it is laid out, by bisection over sizes when best fit is on,
 * and for drawing the lines are rendered and uploaded. Because _probe is overwritten by each
 * non-empty request and handed on by reference, nothing called during layout may refill it.
 * Entries carry the frame of their last use, which the aging and budget passes compare with the
 * frame counter, so that counter has to advance for unused text to be dropped.
 */
#include "engine/render/TextCache.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace wp {

namespace {
    constexpr int kMinPixelSize = 1;
    constexpr int kMaxPixelSize = 512;
    // Bits of the key's style field, so bold italic is 3.
    constexpr int kBold = 1;
    constexpr int kItalic = 2;
    // Bounds the measurements only; the textures are limited by Age and Trim.
    constexpr size_t kMaxEntries = 4096;
    constexpr const char* kEllipsis = "\u2026";

    // Rounds up to whole pixels, so an extent never loses a fraction: at 1024 units per pixel,
    // 1025 units give 2.
    int ToPixels(int pangoUnits) { return PANGO_PIXELS_CEIL(pangoUnits); }

    // Width of a line up to its last non-space character: spaces where a line was broken count
    // for nothing, as they did when lines were broken by hand.
    int TrimmedWidth(PangoLayoutLine* line, const char* text)
    {
        PangoRectangle logical {};
        pango_layout_line_get_extents(line, nullptr, &logical);
        // Pango's line indices are byte offsets into the whole layout text, not into the line. A
        // line starting at 10 with length 4 ends at 14, and two trailing spaces bring trimmed down
        // to 12.
        int end = line->start_index + line->length;
        int trimmed = end;
        while (trimmed > line->start_index && (text[trimmed - 1] == ' ' || text[trimmed - 1] == '\n' || text[trimmed - 1] == '\r'))
            --trimmed;
        // The x position of the trimmed end equals the width only when text runs left to right
        // from the left edge; other lines keep their full logical width.
        if (trimmed == end || line->resolved_dir != PANGO_DIRECTION_LTR)
            return ToPixels(logical.width);
        if (trimmed == line->start_index)
            return 0;
        int x = 0;
        pango_layout_line_index_to_x(line, trimmed, FALSE, &x);
        return ToPixels(x - logical.x);
    }
}

void TextCache::LayoutDeleter::operator()(PangoLayout* layout) const
{
    if (layout)
        g_object_unref(layout);
}

// Feeds in the same fields that Key's equality compares. Each step depends on the hash so far, so
// equal numbers in different fields, such as a wrap width and a maximum height of 200, do not
// cancel out.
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
    _fontMap = pango_cairo_font_map_new();
    _context = pango_font_map_create_context(_fontMap);
    // Grey antialiasing and hinted outlines, as the glyphs were drawn before: sharp stems at
    // small sizes on a phone-sized window. Metrics stay unhinted so sizes scale smoothly.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    // The context takes its own copy of the options, so they can be destroyed right after.
    pango_cairo_context_set_font_options(_context, options);
    cairo_font_options_destroy(options);
    // Without this Pango takes the language from the process locale, which can influence the fonts
    // chosen and the metrics.
    pango_context_set_language(_context, pango_language_from_string("en"));
}

TextCache::~TextCache()
{
    // The SDL renderer must still exist here: destroying it frees its textures, and these calls
    // would then free them a second time.
    for (auto& [key, entry] : _images)
        if (entry.image.texture)
            SDL_DestroyTexture(entry.image.texture);
    g_object_unref(_context);
    g_object_unref(_fontMap);
}

void TextCache::SetFontFamily(std::string family)
{
    _family = std::move(family);
    _metrics.clear();
}

TextCache::LayoutPtr TextCache::NewLayout(std::string_view text, int pixelSize, int style)
{
    LayoutPtr layout { pango_layout_new(_context) };
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, _family.c_str());
    pango_font_description_set_weight(font, (style & kBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font, (style & kItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // An absolute size is in device units, so the request's pixels are not treated as points and
    // scaled by a resolution.
    pango_font_description_set_absolute_size(font, static_cast<double>(pixelSize) * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);
    // Text typed or received from elsewhere may not be valid UTF-8; Pango would drop it all.
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    } else {
        // The copy has U+FFFD in place of the bad bytes and ends in a NUL, hence the length of -1
        // below. Its byte offsets can differ from the caller's string, so later code reads the
        // text back from the layout.
        gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        pango_layout_set_text(layout.get(), valid, -1);
        g_free(valid);
    }
    return layout;
}

// Measured once per style and size, then kept. The returned reference points into a std::map and
// survives later insertions, but not SetFontFamily, which clears the map.
const TextCache::Metrics& TextCache::FontMetrics(int pixelSize, int style)
{
    auto key = std::make_pair(style, pixelSize);
    auto it = _metrics.find(key);
    if (it != _metrics.end())
        return it->second;
    // The empty layout serves only to build the same font description that real text gets.
    LayoutPtr probe = NewLayout("", pixelSize, style);
    PangoFontMetrics* m = pango_context_get_metrics(_context, pango_layout_get_font_description(probe.get()), nullptr);
    Metrics out;
    out.ascent = ToPixels(pango_font_metrics_get_ascent(m));
    out.descent = ToPixels(pango_font_metrics_get_descent(m));
    out.lineHeight = std::max(out.ascent + out.descent, ToPixels(pango_font_metrics_get_height(m)));
    pango_font_metrics_unref(m);
    return _metrics.emplace(key, out).first->second;
}

// Requests that would look the same should give equal keys, so out-of-range values are clamped and
// negative limits become 0, meaning none. Assigning into the existing string reuses its storage.
void TextCache::FillKey(const TextRequest& r)
{
    _probe.text.assign(r.text);
    _probe.pixelSize = std::clamp(r.pixelSize, kMinPixelSize, kMaxPixelSize);
    _probe.style = (r.weight == TextWeight::Bold ? kBold : 0) | (r.italic ? kItalic : 0);
    _probe.wrapWidth = std::max(0, r.wrapWidth);
    _probe.lineAlign = static_cast<int>(r.lineAlign);
    // Held as an integer so keys compare and hash exactly: a spacing of 1.2 becomes 1200.
    _probe.lineSpacingMilli = static_cast<int>(std::lround(std::max(0.f, r.lineSpacing) * 1000));
    _probe.maxHeight = std::max(0, r.maxHeight);
    // Never above the full size, which keeps the search range in LayOut valid: a minimum of 30
    // with a size of 20 becomes 20.
    _probe.bestFitMinSize = r.bestFitMinSize > 0 ? std::clamp(r.bestFitMinSize, kMinPixelSize, _probe.pixelSize) : 0;
    _probe.fitWidth = std::max(0, r.fitWidth > 0 ? r.fitWidth : r.wrapWidth);
    _probe.color = (static_cast<uint32_t>(r.color.r) << 16) | (static_cast<uint32_t>(r.color.g) << 8) | r.color.b;
}

// Lays the text out at one given size, ignoring key.pixelSize so that LayOut can try several.
// Pango does the shaping and breaking, while line positions, the cut at maxHeight and the verdict
// in fits are worked out here.
TextCache::Layout TextCache::LayOutAt(const Key& key, int pixelSize)
{
    Layout out;
    out.pixelSize = pixelSize;
    out.block = NewLayout(key.text, pixelSize, key.style);
    PangoLayout* block = out.block.get();
    if (key.wrapWidth > 0) {
        pango_layout_set_width(block, key.wrapWidth * PANGO_SCALE);
        // Words where Unicode allows a break; a word longer than the line between graphemes.
        pango_layout_set_wrap(block, PANGO_WRAP_WORD_CHAR);
    }
    const Metrics& font = FontMetrics(pixelSize, key.style);
    const int fontHeight = font.ascent + font.descent;
    // At least one pixel, so lines advance even at zero spacing. A line height of 19 at 1500
    // thousandths gives 28.5, rounded to 29.
    const int step = std::max(1, static_cast<int>(std::lround(static_cast<float>(font.lineHeight) * (static_cast<float>(key.lineSpacingMilli) / 1000.f))));
    const int count = pango_layout_get_line_count(block);
    auto heightOf = [&](int n) { return n == 0 ? 0 : fontHeight + (n - 1) * step; };
    int keep = count;
    if (key.maxHeight > 0) {
        // Layout sizes come from canvas units and drawing from scaled pixels; a little slack keeps
        // a rectangle sized to its text from losing the last line to rounding.
        int slack = fontHeight / 4 + 1;
        // With a font height of 18, a step of 19 and a limit of 50, the slack is 5: three lines
        // need 56, more than 55, so two remain at 37. The first line is never dropped, however
        // small the limit.
        while (keep > 1 && heightOf(keep) > key.maxHeight + slack)
            --keep;
        // A single line that is still too tall is drawn all the same, but counts as not fitting so
        // best fit goes on shrinking.
        if (keep < count || heightOf(keep) > key.maxHeight + slack)
            out.fits = false;
    }
    const char* text = pango_layout_get_text(block);
    int ascent = font.ascent, descent = font.descent;
    for (int i = 0; i < keep; ++i) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(block, i);
        PangoRectangle logical {};
        pango_layout_line_get_extents(line, nullptr, &logical);
        Line l { block, i, TrimmedWidth(line, text), ToPixels(logical.x), 0 };
        if (i == keep - 1 && keep < count) {
            // The last line shown carries on to where its paragraph ends and gives up the end for
            // an ellipsis.
            std::string_view rest(text + line->start_index);
            rest = rest.substr(0, rest.find('\n'));
            std::string shown(rest);
            // Pango adds an ellipsis only when text overflows its width. If the paragraph ends
            // with this line, as "aa" does in "aa\nbb", nothing overflows and the mark for the
            // dropped lines is appended by hand. Otherwise the rest of the paragraph is longer
            // than the line and Pango cuts it.
            if (rest.size() == static_cast<size_t>(line->length) || key.wrapWidth <= 0)
                shown += kEllipsis;
            out.ellipsized = NewLayout(shown, pixelSize, key.style);
            int width = key.wrapWidth > 0 ? key.wrapWidth : key.fitWidth;
            if (width > 0) {
                pango_layout_set_width(out.ellipsized.get(), width * PANGO_SCALE);
                pango_layout_set_ellipsize(out.ellipsized.get(), PANGO_ELLIPSIZE_END);
            }
            PangoLayoutLine* cut = pango_layout_get_line_readonly(out.ellipsized.get(), 0);
            pango_layout_line_get_extents(cut, nullptr, &logical);
            l = { out.ellipsized.get(), 0, ToPixels(logical.width), ToPixels(logical.x), 0 };
            // The height check below has to look at the line that will be drawn, not the one it
            // replaces.
            line = cut;
        }
        // Lines keep the font's spacing; a taller glyph (an emoji) on the first or last line
        // grows the block rather than being cut off.
        if (i == 0 || i == keep - 1) {
            // Extents are relative to the baseline with y pointing down, so -own.y is the height
            // above it and own.y + own.height the depth below.
            PangoRectangle own {};
            pango_layout_line_get_extents(line, nullptr, &own);
            if (i == 0)
                ascent = std::max(ascent, ToPixels(-own.y));
            if (i == keep - 1)
                descent = std::max(descent, ToPixels(own.y + own.height));
        }
        out.lines.push_back(l);
        out.width = std::max(out.width, l.width);
    }
    // Baselines wait for the loop because a tall first line may have raised ascent. With an ascent
    // of 15 and a step of 19 they fall at 15, 34 and 53.
    for (int i = 0; i < keep; ++i)
        out.lines[static_cast<size_t>(i)].baseline = ascent + i * step;
    out.height = keep == 0 ? 0 : ascent + (keep - 1) * step + descent;
    if (key.fitWidth > 0 && out.width > key.fitWidth)
        out.fits = false;
    return out;
}

// Picks the size: the full one if it fits or best fit is off, otherwise the largest fitting one
// down to the minimum.
TextCache::Layout TextCache::LayOut(const Key& key)
{
    if (key.bestFitMinSize <= 0)
        return LayOutAt(key, key.pixelSize);
    Layout best = LayOutAt(key, key.pixelSize);
    if (best.fits)
        return best;
    // The largest size that fits, by bisection (fitting only gets easier as the size drops).
    int lo = key.bestFitMinSize, hi = key.pixelSize - 1;
    // When even the minimum does not fit, its layout is used anyway, cut or too wide as it may be.
    Layout found = LayOutAt(key, lo);
    if (!found.fits)
        return found;
    // Throughout, found is the layout at lo and fits, and sizes above hi are ruled out. With a
    // minimum of 10, a size of 20 and 14 the largest that fits, mid goes 15, 12, 13, 14.
    while (lo < hi) {
        // Rounds up so that lo = mid always makes progress; rounding down would repeat 10 forever
        // for the range 10 to 11.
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

SDL_Texture* TextCache::RenderLayout(const Layout& layout, TextLineAlign align, SDL_Color color)
{
    if (layout.width <= 0 || layout.height <= 0)
        return nullptr;
    // Slanted glyphs reach past the last advance: the texture is widened to their ink.
    int width = layout.width;
    for (const Line& line : layout.lines) {
        PangoRectangle ink {};
        pango_layout_line_get_pixel_extents(pango_layout_get_line_readonly(line.layout, line.index), &ink, nullptr);
        // The widening is capped at half the pixel size: for a 100-pixel block at size 20, ink
        // reaching 104 gives 104, ink reaching 130 gives 110.
        width = std::max(width, std::min(ink.x + ink.width - line.offset, layout.width + layout.pixelSize / 2));
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, layout.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0);
    for (const Line& line : layout.lines) {
        PangoLayoutLine* l = pango_layout_get_line_readonly(line.layout, line.index);
        if (l->length == 0)
            continue;
        // Alignment uses the measured width, not the widened one, so an overhang does not shift
        // the lines.
        int free = layout.width - line.width;
        int x = align == TextLineAlign::Center ? free / 2 : (align == TextLineAlign::Right ? free : 0);
        cairo_move_to(cr, x - line.offset, line.baseline);
        pango_cairo_show_layout_line(cr, l);
        ++_renders;
    }
    cairo_destroy(cr);
    // Cairo requires a flush before its pixels are read or changed directly.
    cairo_surface_flush(surface);
    // Cairo keeps premultiplied colour; SDL blends straight alpha.
    auto* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < layout.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            // Skips the division by zero for empty pixels; opaque ones are the same in both forms.
            if (a == 0 || a == 255)
                continue;
            // Divides by alpha with rounding: a stored 64 at alpha 128 becomes (64 * 255 + 64) /
            // 128 = 128. The minimum keeps a channel from spilling into its neighbour.
            auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
            row[x] = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
        }
    }
    SDL_Texture* texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, layout.height);
    if (texture) {
        SDL_UpdateTexture(texture, nullptr, pixels, stride);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    // Only after the upload, since pixels points into the surface.
    cairo_surface_destroy(surface);
    return texture;
}

// Runs the full layout on every call without consulting or filling either cache.
std::vector<std::string> TextCache::Lines(const TextRequest& request)
{
    std::vector<std::string> out;
    if (request.text.empty())
        return out;
    FillKey(request);
    Layout layout = LayOut(_probe);
    for (const Line& line : layout.lines) {
        PangoLayoutLine* l = pango_layout_get_line_readonly(line.layout, line.index);
        std::string text(pango_layout_get_text(line.layout) + l->start_index, static_cast<size_t>(l->length));
        if (line.layout == layout.ellipsized.get() && pango_layout_is_ellipsized(line.layout)) {
            // Pango shapes the ellipsis without putting it in the text.
            PangoLayoutIter* it = pango_layout_get_iter(line.layout);
            text.clear();
            do {
                PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
                // A null run marks the end of a line. In a do-while, continue goes to the
                // condition, so the iterator still advances.
                if (!run)
                    continue;
                if (run->item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS)
                    text += kEllipsis;
                else
                    text.append(pango_layout_get_text(line.layout) + run->item->offset, static_cast<size_t>(run->item->length));
            } while (pango_layout_iter_next_run(it));
            pango_layout_iter_free(it);
        }
        while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        out.push_back(std::move(text));
    }
    return out;
}

// The pointer stays good while other entries are added, since unordered_map does not move its
// elements, but ends when Age or Trim erases the entry.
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
    entry.image.texture = RenderLayout(layout, request.lineAlign, request.color);
    if (entry.image.texture) {
        // The texture can be wider than the measure by an italic overhang; its size is the truth.
        SDL_QueryTexture(entry.image.texture, nullptr, nullptr, &entry.image.width, &entry.image.height);
        entry.image.pixelSize = layout.pixelSize;
        entry.image.lines = static_cast<int>(layout.lines.size());
    }
    // A null texture is stored as well, so text with nothing to draw is not laid out again each
    // time; it is tried anew only once the entry has been dropped.
    auto [inserted, ok] = _images.emplace(_probe, entry);
    return inserted->second.image.texture ? &inserted->second.image : nullptr;
}

Vec2 TextCache::Measure(const TextRequest& request)
{
    if (request.text.empty())
        return {};
    FillKey(request);
    // Requests that differ only in colour share one measurement.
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
    // Layout asks for a text's width unwrapped and then its height at the width it got: when the
    // text fits on its lines unwrapped, wrapping changes nothing and shaping it again is wasted.
    if (_probe.wrapWidth > 0 && _probe.maxHeight == 0 && _probe.bestFitMinSize == 0) {
        Key unwrapped = _probe;
        // FillKey copies the wrap width into fitWidth when none was given, so both are cleared to
        // match the key of an unwrapped request.
        unwrapped.wrapWidth = unwrapped.fitWidth = 0;
        auto natural = _measured.find(unwrapped);
        if (natural != _measured.end() && natural->second.size.x <= static_cast<float>(_probe.wrapWidth)) {
            natural->second.lastUsed = _frame;
            _measured.emplace(_probe, natural->second);
            return natural->second.size;
        }
    }
    Layout layout = LayOut(_probe);
    Measured m { { static_cast<float>(layout.width), static_cast<float>(layout.height) }, _frame };
    _measured.emplace(_probe, m);
    return m.size;
}

void TextCache::Age(int keepFrames)
{
    ++_frame;
    // The sweep walks both maps, so it runs on every 60th frame only. With 300 frames to keep,
    // text last used at frame 10 goes at frame 360, the first sweep where its age exceeds 300.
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

// Added up afresh on each call; entries without a texture have zero size and count nothing.
size_t TextCache::Bytes() const
{
    size_t bytes = 0;
    for (const auto& [key, entry] : _images)
        bytes += static_cast<size_t>(entry.image.width) * static_cast<size_t>(entry.image.height) * 4;
    return bytes;
}

// Entries used at or after since are not candidates, so the total can stay above the budget when
// they alone exceed it.
void TextCache::Trim(int64_t since)
{
    size_t bytes = Bytes();
    if (bytes <= _budget)
        return;
    // Iterators can be collected and erased one by one because erasing from an unordered_map
    // invalidates only the erased element's iterator.
    std::vector<decltype(_images)::iterator> idle;
    for (auto it = _images.begin(); it != _images.end(); ++it)
        if (it->second.lastUsed < since)
            idle.push_back(it);
    std::sort(idle.begin(), idle.end(), [](const auto& a, const auto& b) { return a->second.lastUsed < b->second.lastUsed; });
    for (auto it : idle) {
        if (bytes <= _budget)
            break;
        // Has to match the sum in Bytes, or the running total would drift from what is really
        // held.
        bytes -= static_cast<size_t>(it->second.image.width) * static_cast<size_t>(it->second.image.height) * 4;
        if (it->second.image.texture)
            SDL_DestroyTexture(it->second.image.texture);
        _images.erase(it);
    }
}

} // namespace wp
