#pragma once
// Draws the widget model (draw_list) over the 3D view: panels and sprites as flat shapes, text with
// SDL_ttf, sliders and dropdowns with their handles. Needs a current GL 3.3 context.

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/ui/rect.h"
#include "render/gl_program.h"
#include "render/sprite_looks.h"

typedef struct _TTF_Font TTF_Font;

namespace bl {
class Object;
class World;
}  // namespace bl

namespace bl::render {

// What the pointer is doing, for highlights and the open dropdown's list.
struct UiState {
  const Object* hover = nullptr;
  Handle<Object> open_dropdown;
};

enum class TextAlign { Left, Center, Right };

class UiRenderer {
 public:
  UiRenderer();
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // The world's widgets over what the bound framebuffer holds, on a screen of width x height pixels.
  void draw(const World& world, int width, int height, const UiState& state);

  // Plain pieces, in screen pixels, for the frame-time overlay.
  void begin(int width, int height);
  void fill(Rect r, Vec3 color, float alpha, float radius = 0);
  void text(const std::string& s, Rect box, int px, Vec3 color, TextAlign h, int v_align, bool shadow);

  // Where entry `i` of an open dropdown whose box is `box` (screen pixels) sits: below the box, or above
  // it when the list would leave the screen.
  static Rect dropdown_entry(Rect box, int i, int count, float screen_h);

 private:
  struct Style {
    Vec3 top{1, 1, 1}, bottom{1, 1, 1};
    float alpha = 1;
    float radius = 0;  // pixels
    float border = 0;  // pixels
    Vec3 border_color{};
    bool hollow = false;
    int fill = 0;
    float fill_amount = 1;
  };
  struct TextTexture {
    unsigned texture = 0;
    int w = 0, h = 0;
    std::int64_t used = 0;
  };

  void quad(Rect r, const Style& style);
  void image(const Object& o, Rect r, float scale, float shade, bool has_label);
  void sprite(const SpriteLook& look, Rect r, Vec3 tint, float alpha, int fill, float fill_amount, float scale);
  const TextTexture* text_texture(const std::string& s, int px, int wrap, bool bold, TextAlign align);
  TTF_Font* font(int px, bool bold);
  void evict_text();

  GlProgram program_;
  unsigned vao_ = 0, vbo_ = 0;
  int width_ = 1, height_ = 1;
  bool ttf_ready_ = false;
  bool font_missing_logged_ = false;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  std::map<std::tuple<std::string, int, int, bool, int>, TextTexture> texts_;
  std::int64_t frame_ = 0;
};

}  // namespace bl::render
