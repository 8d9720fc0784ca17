#pragma once
// Lines of text turned into pixels from the widgets' fonts (DejaVu Sans, bold from 30 px): SDL_ttf in the
// desktop window (sdl_text_raster.cpp), stb_truetype in the browser (web/stb_text_raster.cpp).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bl::render {

enum class TextAlign;  // ui_renderer.h

// Rows from the top, white, the glyphs' coverage in alpha.
struct TextPixels {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
};

class TextRaster {
 public:
  // The build's one implementation. Failing to start logs why; it then draws nothing.
  static std::unique_ptr<TextRaster> open();
  virtual ~TextRaster() = default;

  // `utf8` at `px` pixels, wrapped at `wrap` pixels (0: only at '\n'), each line placed as `align` says.
  // Nothing when the font cannot be had.
  virtual std::optional<TextPixels> draw(const std::string& utf8, int px, bool bold, int wrap,
                                         TextAlign align) = 0;
  // The width of `utf8` on one line.
  virtual std::optional<int> width(const std::string& utf8, int px, bool bold) = 0;
};

// Where the fonts are read from (Debian's fonts-dejavu-core; the browser's files hold them at the same
// place).
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

}  // namespace bl::render
