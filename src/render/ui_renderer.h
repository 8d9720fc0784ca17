#pragma once
// Draws the widget model (draw_list) over the 3D view: panels and sprites as flat shapes, text with
// TextRaster, sliders and dropdowns with their handles. Needs a current GL 3.3 context.
// A software GL pays per draw call and runs every branch of a shader for every pixel, so the pieces are
// queued into one vertex buffer and drawn in runs, each by the smallest program that draws it: plain
// boxes by one that only writes a colour, and only what is not opaque is blended.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/input.h"
#include "platform/core/math.h"
#include "platform/ui/rect.h"
#include "render/gl_program.h"
#include "render/sprite_looks.h"

namespace bl {
class Object;
class World;
}  // namespace bl

namespace bl::render {

class TextRaster;

class TouchDrive;

// What the pointer is doing, for highlights, the open dropdown's list and the on-screen drive controls
// (held pedals, the wheel's turn, the stick's knob).
struct UiState {
  const Object* hover = nullptr;
  Handle<Object> open_dropdown;
  const TouchDrive* touch = nullptr;
  // The drive the bus is given now: the on-screen controls it works light up.
  Input::Drive drive;
  // Each bound action's key as its button's badge shows it ("door" -> "E").
  std::map<std::string, std::string> key_labels;
};

enum class TextAlign { Left, Center, Right };

class UiRenderer {
 public:
  UiRenderer();
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // The world's widgets over what the bound framebuffer holds, on a screen of width x height pixels.
  // `under_overlay` draws just below the full-screen ad overlay (the banners).
  void draw(const World& world, int width, int height, const UiState& state,
            const std::function<void()>& under_overlay = {});

  // Plain pieces, in screen pixels, for the frame-time overlay, the minimap, the edge arrow and banners.
  // Outside draw() each piece is drawn at once; inside it (the banners' hook), with the widgets' queue.
  void begin(int width, int height);
  void fill(Rect r, Vec3 color, float alpha, float radius = 0, float border = 0, Vec3 border_color = {});
  // Only the outline of a box, `thickness` pixels wide.
  void frame(Rect r, float thickness, Vec3 color, float alpha, float radius = 0);
  // A triangle in `r` pointing up, turned `degrees` clockwise about the box's middle.
  void triangle(Rect r, float degrees, Vec3 color, float alpha, float border = 0, Vec3 border_color = {});
  // A GL texture's picture (rows from the bottom, as GL draws them) over `r`.
  void picture(unsigned texture, Rect r);
  // A sprite by its name, as an Image of that sprite would look.
  void sprite(const std::string& name, Rect r, Vec3 tint, float alpha);
  // `fit`: one line, made smaller (to 70 % at most) rather than wrapped or spilling out of the box.
  void text(const std::string& s, Rect box, int px, Vec3 color, TextAlign h, int v_align, bool shadow,
            bool fit = false);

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
    float angle = 0;  // radians, clockwise about the box's middle
    int shape = 0;    // 0 rounded box, 1 triangle pointing up
  };
  struct TextTexture {
    unsigned texture = 0;
    int w = 0, h = 0;
    std::int64_t used = 0;
  };
  // Which program draws a piece: the cheaper the kind, the less each of its pixels costs.
  enum class Kind { Flat, Rounded, Triangle, Radial, Text, Picture, ShadowedText, Count };
  struct Vertex {
    float x, y;        // clip space
    float lx, ly;      // pixels inside the box before its turn; texture coordinates for Text and Picture
    float w, h;        // the box
    float r, g, b, a;  // the gradient at this corner
    float br, bg, bb;  // border
    float radius, border, hollow, fill_amount;
  };
  // Pieces next to each other in the queue drawn by one call.
  struct Run {
    Kind kind;
    unsigned texture;
    bool blend;
    int first, count;
  };

  void quad(Rect r, const Style& style);
  // The part [u0, u1] x [v0, v1] of box `r` (turned by `style.angle`) drawn as `kind`.
  void emit(Kind kind, unsigned texture, bool blend, Rect r, const Style& style, float u0, float v0, float u1,
            float v1);
  void flush();
  void done() {
    if (!deferred_) flush();
  }
  GlProgram& program(Kind kind);
  void image(const Object& o, Rect r, float scale, float shade, bool has_label, const UiState& state);
  void sprite(const SpriteLook& look, Rect r, Vec3 tint, float alpha, int fill, float fill_amount,
              float scale, float turn_degrees = 0);
  // The badge of a button's key ("E") in its corner.
  void key_cap(const std::string& label, Rect button, float scale);
  const TextTexture* text_texture(const std::string& s, int px, int wrap, bool bold, TextAlign align);
  int text_width(const std::string& s, int px, bool bold);
  void evict_text();

  std::array<GlProgram, static_cast<std::size_t>(Kind::Count)> programs_;
  unsigned vao_ = 0, vbo_ = 0;
  int width_ = 1, height_ = 1;
  std::vector<Vertex> vertices_;
  std::vector<Run> runs_;
  bool deferred_ = false;  // inside draw(): the queue is drawn at its end
  std::unique_ptr<TextRaster> raster_;
  std::map<std::tuple<std::string, int, int, bool, int>, TextTexture> texts_;
  // A button's caption is measured every frame to fit it; the font's answer does not change.
  std::map<std::tuple<std::string, int, bool>, int> widths_;
  std::int64_t frame_ = 0;
};

}  // namespace bl::render
