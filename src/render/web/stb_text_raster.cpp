// Text for the browser, where SDL_ttf is not: the same DejaVu fonts rasterised with stb_truetype, lines
// wrapped at word boundaries and placed as SDL_ttf places them.

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/core/log.h"
#include "render/text_raster.h"
#include "render/ui_renderer.h"

namespace bl::render {

namespace {

// Turns a UTF-8 string into a white RGBA bitmap whose alpha is the glyphs' coverage. Drawing
// fetches a font face, decodes the bytes to code points, breaks them into lines, measures these to
// size the bitmap, then adds glyph after glyph into it. Measuring and drawing must advance the pen
// alike, or wrapping and alignment no longer match the pixels. Faces are read on first use and
// kept by the raster, one regular and one bold.
std::u32string decode_utf8(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A bad lead byte, or a sequence cut off by the end of the string, gives one '?' and moves on
    // a single byte, so the loop still ends.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
      out.push_back(U'?');
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits. For C3 A9, `extra` is 1: C3 & 1F is 3, then 3
    // << 6 | 29 gives E9, "é".
    char32_t cp = extra == 0 ? c : c & (0x3f >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// `info` points into `data`, so the bytes must stay put and unchanged for as long as the face is
// used.
struct Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  bool ok = false;
};

class StbTextRaster : public TextRaster {
 public:
  std::optional<TextPixels> draw(const std::string& s, int px, bool bold, int wrap,
                                 TextAlign align) override {
    Face* f = face(bold);
    if (!f) return std::nullopt;
    // `px` is the size of the em square, not the height from ascent to descent.
    const float scale = stbtt_ScaleForMappingEmToPixels(&f->info, static_cast<float>(px));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&f->info, &ascent, &descent, &gap);
    const int base = static_cast<int>(std::ceil(static_cast<float>(ascent) * scale));
    const int height = base + static_cast<int>(std::ceil(static_cast<float>(-descent) * scale));
    // `descent` is negative below the baseline, so subtracting it adds. With a scaled ascent of
    // 14.8, descent of -3.8 and no gap, `base` is 15, `height` 19 and `skip` 19.
    const int skip = static_cast<int>(std::lround(static_cast<float>(ascent - descent + gap) * scale));

    std::vector<std::u32string> lines = wrap_lines(*f, scale, decode_utf8(s), wrap);
    int w = 1;
    std::vector<int> widths;
    for (const auto& l : lines) {
      widths.push_back(line_width(*f, scale, l));
      w = std::max(w, widths.back());
    }
    TextPixels p;
    p.w = w;
    // `wrap_lines` returns at least one line even for empty text, so the subtraction cannot wrap
    // round. Three lines with a skip and height of 19 make 57 rows.
    p.h = std::max(1, skip * static_cast<int>(lines.size() - 1) + height);
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h), 0);
    for (std::size_t li = 0; li < lines.size(); ++li) {
      // Whole-pixel division starts a centred line on a pixel edge: a room of 41 gives 20.
      const int room = p.w - widths[li];
      float x = align == TextAlign::Center  ? static_cast<float>(room / 2)
                : align == TextAlign::Right ? static_cast<float>(room)
                                            : 0;
      const int baseline = base + skip * static_cast<int>(li);
      const std::u32string& l = lines[li];
      for (std::size_t i = 0; i < l.size(); ++i) {
        const int glyph = stbtt_FindGlyphIndex(&f->info, static_cast<int>(l[i]));
        int advance = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&f->info, glyph, &advance, &lsb);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // The pen keeps its fraction, and the glyph is rasterised at that offset, so rounding
        // errors do not pile up along the line.
        const float shift = x - std::floor(x);
        stbtt_GetGlyphBitmapBoxSubpixel(&f->info, glyph, scale, scale, shift, 0, &x0, &y0, &x1, &y1);
        const int gw = x1 - x0, gh = y1 - y0;
        if (gw > 0 && gh > 0) {
          std::vector<unsigned char> g(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh));
          stbtt_MakeGlyphBitmapSubpixel(&f->info, g.data(), gw, gh, gw, scale, scale, shift, 0, glyph);
          const int ox = static_cast<int>(std::floor(x)) + x0, oy = baseline + y0;
          for (int yy = 0; yy < gh; ++yy)
            for (int xx = 0; xx < gw; ++xx) {
              const int tx = ox + xx, ty = oy + yy;
              // A glyph's box may reach past its advance, even left of the pen at the line's
              // start, so pixels outside the bitmap are dropped.
              if (tx < 0 || ty < 0 || tx >= p.w || ty >= p.h) continue;
              std::uint8_t& a = alpha[static_cast<std::size_t>(ty) * static_cast<std::size_t>(p.w) +
                                      static_cast<std::size_t>(tx)];
              // Neighbouring glyphs can overlap; their coverage adds up and stops at 255 instead
              // of wrapping round.
              a = static_cast<std::uint8_t>(std::min(255, a + g[static_cast<std::size_t>(yy * gw + xx)]));
            }
        }
        x += static_cast<float>(advance) * scale;
        if (i + 1 < l.size())
          x += static_cast<float>(stbtt_GetCodepointKernAdvance(&f->info, static_cast<int>(l[i]),
                                                                static_cast<int>(l[i + 1]))) *
               scale;
      }
    }
    p.rgba.resize(alpha.size() * 4);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
      p.rgba[i * 4] = p.rgba[i * 4 + 1] = p.rgba[i * 4 + 2] = 255;
      p.rgba[i * 4 + 3] = alpha[i];
    }
    return p;
  }

  std::optional<int> width(const std::string& s, int px, bool bold) override {
    Face* f = face(bold);
    if (!f) return std::nullopt;
    return line_width(*f, stbtt_ScaleForMappingEmToPixels(&f->info, static_cast<float>(px)), decode_utf8(s));
  }

 private:
  Face* face(bool bold) {
    Face& f = faces_[bold ? 1 : 0];
    if (f.ok) return &f;
    // A font that failed once is not read again, so the warning appears once per face and later
    // calls just get null.
    if (tried_[bold ? 1 : 0]) return nullptr;
    tried_[bold ? 1 : 0] = true;
    const std::string file = std::string(kFontDir) + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    std::ifstream in(file, std::ios::binary);
    f.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    f.ok = !f.data.empty() &&
           stbtt_InitFont(&f.info, f.data.data(), stbtt_GetFontOffsetForIndex(f.data.data(), 0));
    if (!f.ok) {
      log::warning("Text cannot be drawn: {} does not open", file);
      return nullptr;
    }
    return &f;
  }

  // Sums the same advances and kerning as the drawing loop, then rounds up so that a last partial
  // pixel has room.
  static int line_width(const Face& f, float scale, const std::u32string& l) {
    float x = 0;
    for (std::size_t i = 0; i < l.size(); ++i) {
      int advance = 0, lsb = 0;
      stbtt_GetCodepointHMetrics(&f.info, static_cast<int>(l[i]), &advance, &lsb);
      x += static_cast<float>(advance) * scale;
      if (i + 1 < l.size())
        x += static_cast<float>(
                 stbtt_GetCodepointKernAdvance(&f.info, static_cast<int>(l[i]), static_cast<int>(l[i + 1]))) *
             scale;
    }
    return static_cast<int>(std::ceil(x));
  }

  // Paragraphs at '\n'; within each, words onto a line while they fit in `wrap` pixels.
  static std::vector<std::u32string> wrap_lines(const Face& f, float scale, const std::u32string& text,
                                                int wrap) {
    std::vector<std::u32string> out;
    std::size_t start = 0;
    while (true) {
      const std::size_t end = text.find(U'\n', start);
      const std::u32string para = text.substr(start, end == std::u32string::npos ? end : end - start);
      if (wrap <= 0) {
        out.push_back(para);
      } else {
        std::u32string line;
        std::size_t i = 0;
        // `<=` lets an empty paragraph or a trailing space yield one last empty word.
        while (i <= para.size()) {
          const std::size_t sp = std::min(para.find(U' ', i), para.size());
          const std::u32string word = para.substr(i, sp - i);
          const std::u32string tried = line.empty() ? word : line + U' ' + word;
          // A word wider than `wrap` still gets a line of its own, unbroken, and the bitmap grows
          // to hold it.
          if (!line.empty() && line_width(f, scale, tried) > wrap) {
            out.push_back(line);
            line = word;
          } else {
            line = tried;
          }
          i = sp + 1;
        }
        out.push_back(line);
      }
      if (end == std::u32string::npos) break;
      start = end + 1;
    }
    return out;
  }

  Face faces_[2];
  bool tried_[2] = {false, false};
};

}  // namespace

// Succeeds even when the fonts are missing; that shows later, as an empty result from `draw` or
// `width`.
std::unique_ptr<TextRaster> TextRaster::open() {
  return std::make_unique<StbTextRaster>();
}

}  // namespace bl::render
