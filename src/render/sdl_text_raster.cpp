/*
 * Turns strings into blocks of RGBA pixels, and measures their width, with SDL_ttf. Drawing and
 * measuring share one font cache, filled on first use of a size and weight and emptied by the
 * destructor. When a font does not open or an SDL_ttf call fails, the caller gets an empty
 * optional.
 */
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/core/log.h"
#include "render/text_raster.h"
#include "render/ui_renderer.h"

namespace bl::render {

namespace {

class SdlTextRaster : public TextRaster {
 public:
  SdlTextRaster() {
    ready_ = TTF_WasInit() || TTF_Init() == 0;
    if (!ready_) log::warning("Text cannot be drawn: {}", TTF_GetError());
  }
  ~SdlTextRaster() override {
    // Fonts must be closed while SDL_ttf still runs, so before TTF_Quit. A null entry is a font
    // that did not open.
    for (auto& [key, f] : fonts_)
      if (f) TTF_CloseFont(f);
    if (ready_) TTF_Quit();
  }

  std::optional<TextPixels> draw(const std::string& s, int px, bool bold, int wrap,
                                 TextAlign align) override {
    TTF_Font* f = font(px, bold);
    if (!f) return std::nullopt;
    // The alignment is kept in the cached font, so it is set before each draw; otherwise the last
    // text's would carry over.
    TTF_SetFontWrappedAlign(f, align == TextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                               : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_LEFT);
    // A wrap of 0 breaks only at newlines. A negative one would turn into a huge width in the
    // cast, so it is raised to 0.
    SDL_Surface* raw = TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), SDL_Color{255, 255, 255, 255},
                                                      static_cast<Uint32>(std::max(0, wrap)));
    if (!raw) return std::nullopt;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
    if (!rgba) return std::nullopt;
    TextPixels p;
    p.w = rgba->w;
    p.h = rgba->h;
    p.rgba.resize(static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h) * 4);
    // Copied row by row: the surface's pitch may be more than w * 4 bytes, while the result has no
    // gaps.
    for (int y = 0; y < p.h; ++y)
      std::memcpy(p.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(p.w) * 4,
                  static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                  static_cast<std::size_t>(p.w) * 4);
    SDL_FreeSurface(rgba);
    return p;
  }

  std::optional<int> width(const std::string& s, int px, bool bold) override {
    int w = 0, h = 0;
    TTF_Font* f = font(px, bold);
    if (!f || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return std::nullopt;
    return w;
  }

 private:
  TTF_Font* font(int px, bool bold) {
    auto key = std::make_pair(px, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    const std::string file = std::string(kFontDir) + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    TTF_Font* f = ready_ ? TTF_OpenFont(file.c_str(), px) : nullptr;
    if (!f && !missing_logged_) {
      missing_logged_ = true;
      log::warning("Text cannot be drawn: {} does not open (install fonts-dejavu-core)", file);
    }
    // A failed open is stored as null too, so later calls do not try the file again.
    fonts_.emplace(key, f);
    return f;
  }

  bool ready_ = false;
  bool missing_logged_ = false;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

}  // namespace

std::unique_ptr<TextRaster> TextRaster::open() {
  return std::make_unique<SdlTextRaster>();
}

}  // namespace bl::render
