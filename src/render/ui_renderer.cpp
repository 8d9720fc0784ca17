/*
 * Draws the widgets, and single boxes, triangles, pictures and texts, by queueing textured or
 * shaded quads and sending them to OpenGL together. Style describes a box, quad picks the cheapest
 * program that can draw it, and emit turns it into six vertices in clip space; neighbours with the
 * same program, texture and blending share a run. flush uploads the vertices and draws the runs in
 * the order queued, so later pieces cover earlier ones. Texts are rasterized once into textures,
 * kept by content and dropped when unused for a while. draw walks the frame's draw list through
 * all of this, and begin must have set the size before anything is queued.
 */
#include "render/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>

#include "platform/ads/ad_overlay.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/key_shortcut.h"
#include "platform/ui/panel.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "render/key_buttons.h"
#include "render/text_raster.h"
#include "render/touch_drive.h"

namespace bl::render {

namespace {

// Every kind's vertices carry everything; each program reads only what it needs. Positions come in clip
// space, worked out where the pieces are queued.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aSize;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec3 aBorderColor;
layout(location = 5) in vec4 aShape;
out vec4 vColor;
#if KIND != 0
out vec2 vLocal;
#endif
#if KIND == 1 || KIND == 2 || KIND == 3 || KIND == 6
flat out vec2 vSize;
flat out vec3 vBorderColor;
flat out vec4 vShape;
#endif
void main() {
  vColor = aColor;
#if KIND != 0
  vLocal = aLocal;
#endif
#if KIND == 1 || KIND == 2 || KIND == 3 || KIND == 6
  vSize = aSize;
  vBorderColor = aBorderColor;
  vShape = aShape;
#endif
  gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

// KIND 0 a plain box, 1 a rounded box, 2 a triangle pointing up, 3 a rounded box filled round its middle,
// 4 text (the glyphs' coverage in the texture's alpha), 5 a picture, 6 text over its rim and drop shadow
// (vLocal: pixels from the text's corner; vSize: its size; vShape.x: the shadow's offset). vShape: radius,
// border, hollow, the radial fill's amount.
const char* kFragment = R"(
in vec4 vColor;
#if KIND != 0
in vec2 vLocal;
#endif
#if KIND == 1 || KIND == 2 || KIND == 3 || KIND == 6
flat in vec2 vSize;
flat in vec3 vBorderColor;
flat in vec4 vShape;
#endif
#if KIND >= 4
uniform sampler2D uTex;
#endif
out vec4 frag;
#if KIND == 6
// The glyphs' coverage at p pixels from the text's corner; none outside it.
float coverage(vec2 p) {
  vec2 inside = step(vec2(0.0), p) * step(p, vSize);
  return texture(uTex, p / vSize).a * inside.x * inside.y;
}
#endif
#if KIND == 2
// Distance of p inside the edge a-b, on the side where `other` lies.
float edge(vec2 p, vec2 a, vec2 b, vec2 other) {
  vec2 e = b - a;
  vec2 n = normalize(vec2(-e.y, e.x));
  if (dot(other - a, n) < 0.0) n = -n;
  return dot(p - a, n);
}
#endif
void main() {
#if KIND == 0
  frag = vColor;
#elif KIND == 4
  frag = vec4(vColor.rgb, vColor.a * texture(uTex, vLocal).a);
#elif KIND == 5
  frag = vec4(texture(uTex, vLocal).rgb, vColor.a);
#elif KIND == 6
  // The four rim copies and the shadow are black: together they keep `keep` of what lies under them, and
  // the text goes over that, as if each had been blended in turn.
  vec2 p = vLocal;
  float keep = (1.0 - 0.3 * coverage(p + vec2(1.0, 0.0))) * (1.0 - 0.3 * coverage(p - vec2(1.0, 0.0))) *
               (1.0 - 0.3 * coverage(p + vec2(0.0, 1.0))) * (1.0 - 0.3 * coverage(p - vec2(0.0, 1.0))) *
               (1.0 - 0.45 * coverage(p - vec2(vShape.x)));
  float text = coverage(p);
  float a = 1.0 - (1.0 - text) * keep;
  frag = a > 0.0 ? vec4(vColor.rgb * (text / a), a) : vec4(0.0);
#else
  vec2 size = vSize;
  vec2 p = vLocal;
  vec2 h = size * 0.5;
#if KIND == 3
  vec2 d = p / size - 0.5;
  float turn = atan(d.x, -d.y);
  if ((turn < 0.0 ? turn + 6.2831853 : turn) / 6.2831853 > vShape.w) discard;
#endif
#if KIND == 2
  // Apex at the top middle, base along the bottom.
  vec2 A = vec2(h.x, 0.0), B = size, C = vec2(0.0, size.y);
  float dist = -min(edge(p, A, B, C), min(edge(p, B, C, A), edge(p, C, A, B)));
#else
  float r = min(vShape.x, min(h.x, h.y));
  vec2 q = abs(p - h) - (h - vec2(r));
  float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
#endif
  float inside = clamp(0.5 - dist, 0.0, 1.0);
  vec3 base = vColor.rgb;
  float a = vColor.a;
  if (vShape.y > 0.0) {
    float core = clamp(0.5 - (dist + vShape.y), 0.0, 1.0);
    base = mix(vBorderColor, base, core);
    if (vShape.z > 0.5) a *= 1.0 - core;
  }
  frag = vec4(base, a * inside);
#endif
}
)";

// The numbers quad tests: 1 cuts the box at the right, 2 cuts it at the top, 3 sends it to the
// radial program.
int fill_code(const Image& im) {
  switch (im.fillMethod) {
    case FillMethod::None:
      return 0;
    case FillMethod::Horizontal:
      return 1;
    case FillMethod::Vertical:
      return 2;
    case FillMethod::Radial360:
      return 3;
  }
  return 0;
}

// Looks at direct children only. image leaves out the sprite's own glyph when this is true, so the
// two do not overlap.
bool has_label(const Object& o) {
  for (const auto& ch : o.children())
    if (ch->active_self() && ch->get_component<Text>()) return true;
  return false;
}

TextAlign h_align(TextAlignment a) {
  switch (a) {
    case TextAlignment::UpperLeft:
    case TextAlignment::MiddleLeft:
    case TextAlignment::LowerLeft:
      return TextAlign::Left;
    case TextAlignment::UpperCenter:
    case TextAlignment::MiddleCenter:
    case TextAlignment::LowerCenter:
      return TextAlign::Center;
    default:
      return TextAlign::Right;
  }
}

int v_align(TextAlignment a) {
  // Relies on TextAlignment listing its values row by row, three to a row: value 4, the middle of
  // the second row, gives 1.
  return static_cast<int>(a) / 3;
}  // 0 top, 1 middle, 2 bottom

// A button's caption: the text on the button, or on a child that takes the button's whole box.
bool is_label(const Object& o) {
  if (o.get_component<Button>()) return true;
  const Object* p = o.parent();
  return p && p->get_component<Button>() && !o.get_component<RectLayout>();
}

}  // namespace

// Needs a current GL context. The vertex array remembers the attribute layout, so flush only has
// to bind it again.
UiRenderer::UiRenderer() : raster_(TextRaster::open()) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  auto attribute = [](GLuint at, GLint n, std::size_t offset) {
    glEnableVertexAttribArray(at);
    glVertexAttribPointer(at, n, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offset));
  };
  // Each attribute reads consecutive floats starting at the named field, so the order of Vertex's
  // fields matters: the last one takes radius, border, hollow and fill_amount as the shader's
  // aShape. Moving a field means checking these lines and both shaders.
  attribute(0, 2, offsetof(Vertex, x));
  attribute(1, 2, offsetof(Vertex, lx));
  attribute(2, 2, offsetof(Vertex, w));
  attribute(3, 4, offsetof(Vertex, r));
  attribute(4, 3, offsetof(Vertex, br));
  attribute(5, 4, offsetof(Vertex, radius));
  glBindVertexArray(0);
}

UiRenderer::~UiRenderer() {
  // The text textures are plain GL names held in the map, so they have to be deleted here, with
  // the context still current.
  for (auto& [key, t] : texts_) glDeleteTextures(1, &t.texture);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

GlProgram& UiRenderer::program(Kind kind) {
  GlProgram& p = programs_[static_cast<std::size_t>(kind)];
  if (!p.id()) {
    // Made on first use: a screen without text or triangles compiles none for them.
    const std::string head =
        "#version 330 core\n#define KIND " + std::to_string(static_cast<int>(kind)) + "\n";
    p = GlProgram((head + kVertex).c_str(), (head + kFragment).c_str());
    if (kind == Kind::Text || kind == Kind::Picture || kind == Kind::ShadowedText) {
      p.use();
      // Set once, since a uniform stays with its program; flush binds its textures to unit 0 to
      // match.
      glUniform1i(p.uniform("uTex"), 0);
    }
  }
  return p;
}

Rect UiRenderer::dropdown_entry(Rect box, int i, int count, float screen_h) {
  // The list opens upwards when the box and its entries together would pass the bottom. On a
  // screen 720 high, a box at y = 500, 40 high, with 4 entries ends at 700 and opens down, entry 0
  // at 540. At y = 600 it would end at 800, so entry 0 goes to 440 and entry 3 to 560, just above
  // the box.
  const bool up = box.y + box.h * static_cast<float>(count + 1) > screen_h;
  const float y =
      up ? box.y - box.h * static_cast<float>(count - i) : box.y + box.h * static_cast<float>(i + 1);
  return {box.x, y, box.w, box.h};
}

void UiRenderer::begin(int width, int height) {
  // Pieces already queued are drawn before the size and the GL state change under them.
  flush();
  // At least 1 each way, because emit and text divide by them.
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Colour is mixed by the source's alpha, while alpha itself adds up as coverage: 0.5 laid over
  // 0.5 leaves 0.75 rather than the 0.5 that one rule for both would give.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// u0 to u1 and v0 to v1 say which part of the box to draw, as shares of its width and height.
// Positions, local coordinates and colours are still worked out from the whole box, so a cut piece
// looks like a window onto the full one.
void UiRenderer::emit(Kind kind, unsigned texture, bool blend, Rect r, const Style& s, float u0, float v0,
                      float u1, float v1) {
  // Callers count on this: quad passes strips that a partial fill has emptied, and they vanish
  // here.
  if (u1 <= u0 || v1 <= v0) return;
  // Only the last run can grow. Joining an earlier one would make fewer draw calls but would break
  // the order in which pieces cover each other.
  if (runs_.empty() || runs_.back().kind != kind || runs_.back().texture != texture ||
      runs_.back().blend != blend)
    runs_.push_back({kind, texture, blend, static_cast<int>(vertices_.size()), 0});
  const bool textured = kind == Kind::Text || kind == Kind::Picture;
  const float hw = r.w / 2, hh = r.h / 2;
  const float c = std::cos(s.angle), sn = std::sin(s.angle);
  // Pixels to clip space: at a width of 1000, x = 250 becomes 250 * 0.002 - 1 = -0.5. For y the
  // sign turns, since clip space grows upwards.
  const float sx = 2 / static_cast<float>(width_), sy = 2 / static_cast<float>(height_);
  auto corner = [&](float u, float v) {
    Vertex out{};
    // Turned about the box's middle, clockwise on the screen (y grows down).
    const float dx = u * r.w - hw, dy = v * r.h - hh;
    const float px = r.x + hw + (dx * c - dy * sn), py = r.y + hh + (dx * sn + dy * c);
    out.x = px * sx - 1;
    out.y = 1 - py * sy;
    // Textured kinds get shares of the texture; the shaped ones get pixels from the box's corner,
    // which the shader measures radii and borders in.
    out.lx = textured ? u : u * r.w;
    // Text pixels are uploaded top row first, so v serves as it is. A picture's first row belongs
    // at the bottom of the box, hence the flip.
    out.ly = kind == Kind::Picture ? 1 - v : textured ? v : v * r.h;
    out.w = r.w, out.h = r.h;
    // The gradient follows v over the whole box, so a bar cut at v0 = 0.7 starts with the colour
    // it would have at that height when full.
    const Vec3 col = s.top + (s.bottom - s.top) * v;
    out.r = col.x, out.g = col.y, out.b = col.z, out.a = s.alpha;
    out.br = s.border_color.x, out.bg = s.border_color.y, out.bb = s.border_color.z;
    out.radius = s.radius, out.border = s.border, out.hollow = s.hollow ? 1.0f : 0.0f;
    out.fill_amount = s.fill_amount;
    return out;
  };
  const Vertex a = corner(u0, v0), b = corner(u1, v0), d = corner(u0, v1), e = corner(u1, v1);
  // Two triangles sharing the diagonal from b to d. Their winding does not matter, as culling is
  // off.
  vertices_.insert(vertices_.end(), {a, b, d, d, b, e});
  runs_.back().count += 6;
}

// Tries the shapes in order: triangle, partial radial fill, anything needing the rounded box
// shader, square borders, and last a plain box, which is the cheapest and draws without blending
// when opaque.
void UiRenderer::quad(Rect r, const Style& s) {
  if (r.w <= 0 || r.h <= 0 || s.alpha <= 0) return;
  // A bar filled along its length is cut where the fill ends; the rest of its look is worked out over
  // the whole box, so a rounded end or a border stays where it was.
  float u1 = 1, v0 = 0;
  if (s.fill == 1 || s.fill == 2) {
    if (s.fill_amount <= 0) return;
    // An amount of 0.3 keeps the left 30 percent when horizontal (u1 = 0.3) and the bottom 30
    // percent when vertical (v0 = 0.7).
    if (s.fill == 1) u1 = std::min(1.0f, s.fill_amount);
    if (s.fill == 2) v0 = std::max(0.0f, 1 - s.fill_amount);
  }
  if (s.shape == 1) {
    emit(Kind::Triangle, 0, true, r, s, 0, v0, u1, 1);
  } else if (s.fill == 3 && s.fill_amount < 1) {
    // Only a partial circle needs this program. A full one goes on to the cases below, and an
    // empty one draws nothing.
    if (s.fill_amount > 0) emit(Kind::Radial, 0, true, r, s, 0, 0, 1, 1);
  } else if (s.angle != 0 || s.radius > 0 || (s.border > 0 && !s.hollow && s.alpha < 1)) {
    emit(Kind::Rounded, 0, true, r, s, 0, v0, u1, 1);
  } else if (s.border > 0) {
    // Square corners: the border as plain boxes, a frame's four sides or an opaque box with its inside
    // laid over it.
    const bool blend = s.alpha < 1;
    // The border as a share of each side: 4 pixels on a width of 100 is 0.04. Half at most, so
    // opposite sides do not pass each other.
    const float bu = std::min(0.5f, s.border / r.w), bv = std::min(0.5f, s.border / r.h);
    Style edge = s;
    edge.top = edge.bottom = s.border_color;
    if (s.hollow) {
      // Top, bottom, left, right. The left and right strips stop short of the other two, so no
      // corner is blended twice and a see-through frame has even corners. The max and min against
      // v0 and u1 shorten or drop the strips that lie in the unfilled part.
      emit(Kind::Flat, 0, blend, r, edge, 0, v0, u1, std::min(1.0f, std::max(v0, bv)));
      emit(Kind::Flat, 0, blend, r, edge, 0, std::max(v0, 1 - bv), u1, 1);
      emit(Kind::Flat, 0, blend, r, edge, 0, std::max(v0, bv), std::min(u1, bu), 1 - bv);
      emit(Kind::Flat, 0, blend, r, edge, 1 - bu, std::max(v0, bv), u1, 1 - bv);
    } else {
      emit(Kind::Flat, 0, blend, r, edge, 0, v0, u1, 1);
      emit(Kind::Flat, 0, blend, r, s, bu, std::max(v0, bv), std::min(u1, 1 - bu), 1 - bv);
    }
  } else {
    emit(Kind::Flat, 0, s.alpha < 1, r, s, 0, v0, u1, 1);
  }
}

// The state is set again here because other GL code may have run since begin. The queue is empty
// afterwards, and runs index into vertices_, so the two are always cleared together.
void UiRenderer::flush() {
  if (runs_.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(vao_);
  // The vertex array does not remember this binding, and the upload below needs it.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Giving the buffer new storage at each flush lets the driver avoid waiting for draws that still
  // use the old contents.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  const GlProgram* used = nullptr;
  // Neither 0 nor 1, so the first run always sets blending.
  int blending = -1;
  for (const Run& run : runs_) {
    // May compile the program now. Comparing addresses works because each kind has its own fixed
    // slot in programs_.
    GlProgram& p = program(run.kind);
    if (&p != used) p.use(), used = &p;
    if (run.kind == Kind::Text || run.kind == Kind::Picture || run.kind == Kind::ShadowedText)
      glBindTexture(GL_TEXTURE_2D, run.texture);
    if (static_cast<int>(run.blend) != blending) {
      blending = run.blend ? 1 : 0;
      if (run.blend)
        glEnable(GL_BLEND);
      else
        glDisable(GL_BLEND);
    }
    glDrawArrays(GL_TRIANGLES, run.first, run.count);
  }
  // Left on, as begin has it, whatever the last run used.
  glEnable(GL_BLEND);
  glBindVertexArray(0);
  vertices_.clear();
  runs_.clear();
}

void UiRenderer::fill(Rect r, Vec3 color, float alpha, float radius, float border, Vec3 border_color) {
  Style s;
  s.top = s.bottom = color;
  s.alpha = alpha;
  s.radius = radius;
  s.border = border;
  s.border_color = border_color;
  quad(r, s);
  done();
}

void UiRenderer::frame(Rect r, float thickness, Vec3 color, float alpha, float radius) {
  Style s;
  s.top = s.bottom = s.border_color = color;
  s.alpha = alpha;
  // The border lies inside r: callers who want a frame around something must enlarge the rectangle
  // first, as draw does for a lit control.
  s.radius = radius;
  s.border = thickness;
  s.hollow = true;
  quad(r, s);
  done();
}

// Points up at 0 degrees and turns clockwise about the middle of r, so 90 points right.
void UiRenderer::triangle(Rect r, float degrees, Vec3 color, float alpha, float border, Vec3 border_color) {
  Style s;
  s.top = s.bottom = color;
  s.alpha = alpha;
  s.border = border;
  s.border_color = border_color;
  s.shape = 1;
  s.angle = degrees * kDegToRad;
  quad(r, s);
  done();
}

void UiRenderer::picture(unsigned texture, Rect r) {
  Style s;
  // Goes straight to emit, since a picture has no border or fill. The shader takes only the
  // colours from the texture and ignores its alpha. Just the texture's name is queued, so it must
  // exist until the flush.
  emit(Kind::Picture, texture, true, r, s, 0, 0, 1, 1);
  done();
}

void UiRenderer::sprite(const std::string& name, Rect r, Vec3 tint, float alpha) {
  // Border widths are meant for a screen kDefaultScreenHeight high and grow with the real height:
  // twice as high, twice as thick.
  sprite(sprite_look(name), r, tint, alpha, 0, 1, static_cast<float>(height_) / kDefaultScreenHeight);
  done();
}

void UiRenderer::sprite(const SpriteLook& look, Rect r, Vec3 tint, float alpha, int fill, float fill_amount,
                        float scale, float turn_degrees) {
  Style s;
  // Qualified because the parameter named scale hides the function.
  s.top = bl::scale(look.top, tint);
  s.bottom = bl::scale(look.bottom, tint);
  s.alpha = look.alpha * alpha;
  s.border = look.border * scale;
  s.border_color = bl::scale(look.border_color, tint);
  s.fill = fill;
  s.fill_amount = fill_amount;
  const float side = std::min(r.w, r.h);
  switch (look.form) {
    case SpriteForm::Invisible:
      return;
    case SpriteForm::Rect:
      // The look's radius is a share of the shorter side, so a sprite keeps its shape at every
      // size.
      s.radius = look.radius * side;
      break;
    case SpriteForm::Circle:
      s.radius = side / 2;
      break;
    case SpriteForm::Ring: {
      // A wheel: rim, a bar across and a spoke down, and a mark at the top, all turned together so the
      // player sees how far it is turned.
      s.radius = side / 2;
      s.border = side * 0.14f;
      s.border_color = s.top;
      s.hollow = true;
      Rect sq{r.center_x() - side / 2, r.center_y() - side / 2, side, side};
      // The rim is not turned: a ring of one colour looks the same at any angle.
      quad(sq, s);
      const float a = turn_degrees * kDegToRad, c = std::cos(a), sn = std::sin(a);
      Style hub = s;
      hub.hollow = false;
      hub.border = 0;
      hub.angle = a;
      // A piece whose middle sits `dy` below the wheel's middle before the turn.
      auto piece = [&](float dy, float w, float h, const Style& st) {
        // The piece's middle is moved around the wheel here, and the style's angle turns the piece
        // itself. The mark, 0.43 of the side above the middle, lands the same distance to the
        // right of it at 90 degrees.
        const float mx = sq.center_x() - dy * sn, my = sq.center_y() + dy * c;
        quad({mx - w / 2, my - h / 2, w, h}, st);
      };
      piece(0, side * 0.8f, side * 0.12f, hub);
      piece(side * 0.22f, side * 0.11f, side * 0.36f, hub);
      Style mark = hub;
      mark.top = mark.bottom = {0.98f, 0.8f, 0.25f};
      mark.radius = side * 0.02f;
      piece(-side * 0.43f, side * 0.08f, side * 0.13f, mark);
      hub.radius = side * 0.12f;
      // Drawn last, so the hub covers the place where bar and spoke meet.
      piece(0, side * 0.24f, side * 0.24f, hub);
      return;
    }
    case SpriteForm::Lock: {
      // A padlock in the middle of its box, so the locked button still shows around it.
      const float k = 0.6f;
      // With a shorter side of 100 the padlock gets a 60 pixel square around the same middle.
      r = {r.center_x() - side * k / 2, r.center_y() - side * k / 2, side * k, side * k};
      Style shackle = s;
      shackle.hollow = true;
      shackle.border = r.w * 0.1f;
      shackle.border_color = look.border_color;
      shackle.radius = r.w * 0.25f;
      // The shackle goes first: it reaches down to 0.56 of the height and the body starts at 0.4,
      // so the body hides its lower end.
      quad({r.x + r.w * 0.27f, r.y + r.h * 0.06f, r.w * 0.46f, r.h * 0.5f}, shackle);
      s.radius = side * 0.12f;
      s.border = std::max(1.0f, scale * 2);
      s.border_color = look.border_color;
      quad({r.x + r.w * 0.14f, r.y + r.h * 0.4f, r.w * 0.72f, r.h * 0.54f}, s);
      return;
    }
  }
  quad(r, s);
}

// The object must have an Image, as it is used unchecked. Each step is laid over the one before:
// the bar's track, the sprite, the joystick's knob, the glyph, and the strike across it.
void UiRenderer::image(const Object& o, Rect r, float scale, float shade, bool label, const UiState& state) {
  const Image& im = *o.get_component<Image>();
  SpriteLook look = sprite_look(im.sprite);
  const DriveControl control = state.touch ? drive_control_of(o) : DriveControl::None;
  // The finger's turn of the wheel, else the steering the keys or a controller give.
  float turn = 0;
  // Within half a degree of the middle the finger's wheel counts as at rest, and the drive's
  // steering turns the picture instead: a steer of 0.5 shows 67.5 degrees.
  if (control == DriveControl::Wheel)
    turn = std::fabs(state.touch->wheel_degrees()) > 0.5f ? state.touch->wheel_degrees()
                                                          : state.drive.steer * kWheelLockDegrees;
  // A partly filled bar is cut off where its fill ends, so a dark box behind it shows the full
  // length.
  if (look.track && fill_code(im) != 0) {
    const float side = std::min(r.w, r.h);
    fill(r, {0.08f, 0.09f, 0.12f}, 0.55f, look.radius * side, std::max(1.0f, scale), {0.9f, 0.9f, 0.92f});
  }
  sprite(look, r, im.color * shade, 1, fill_code(im), im.fill_amount(), scale, turn);
  if (im.sprite == "joystick") {
    // The knob, where the held stick has it (in the middle otherwise).
    const float side = std::min(r.w, r.h), knob = side * 0.44f;
    auto [sx, sy] = control == DriveControl::Stick && state.touch->holds(&o) ? state.touch->stick()
                                                                             : std::pair{0.0f, 0.0f};
    // At full offset the knob just touches the edge: with a side of 100 it is 44 wide and moves
    // 28, and 28 + 22 is 50.
    const float reach = (side - knob) / 2;
    const Rect k{r.center_x() + sx * reach - knob / 2, r.center_y() + sy * reach - knob / 2, knob, knob};
    Style st;
    // Hovering and lit widgets have a shade above 1. Capping it keeps these near-white colours
    // from running past full brightness.
    st.top = Vec3{0.93f, 0.94f, 0.97f} * std::min(1.0f, shade);
    st.bottom = Vec3{0.72f, 0.75f, 0.82f} * std::min(1.0f, shade);
    st.alpha = 0.92f;
    st.radius = knob / 2;
    st.border = std::max(1.0f, 2 * scale);
    st.border_color = {0.3f, 0.33f, 0.4f};
    quad(k, st);
  }
  if (!look.glyph.empty() && !label) {
    // Word glyphs are sized to fit their box on one line; symbol glyphs fill half of it.
    const bool word = look.glyph.size() > 1 && static_cast<unsigned char>(look.glyph[0]) < 0x80;
    const float fit = word ? r.w * 1.15f / static_cast<float>(look.glyph.size()) : r.w * 0.5f;
    // In a box 100 wide and 80 high, the word "STOP" may be 28 pixels by width but 24 by height,
    // and gets 24. A single symbol there gets 40.
    const int px = std::max(8, static_cast<int>(std::min(r.h * (word ? 0.3f : 0.5f), fit)));
    text(look.glyph, r, px, {1, 1, 1}, TextAlign::Center, 1, true);
  }
  if (look.struck) {
    // Crossed out corner to corner: the thing it stands for is off.
    const float side = std::min(r.w, r.h);
    Style bar;
    bar.top = bar.bottom = Vec3{0.95f, 0.3f, 0.28f} * std::min(1.0f, shade);
    bar.alpha = 0.95f;
    bar.radius = side * 0.04f;
    // Angles run clockwise, so the bar rises from the lower left to the upper right.
    bar.angle = -45 * kDegToRad;
    bar.border = std::max(1.0f, scale);
    bar.border_color = {0.12f, 0.1f, 0.1f};
    quad({r.center_x() - side * 0.4f, r.center_y() - side * 0.035f, side * 0.8f, side * 0.07f}, bar);
  }
}

void UiRenderer::key_cap(const std::string& label, Rect button, float scale) {
  // The badge's box is asked for by the label's length in bytes, so a letter outside ASCII counts
  // more than once.
  const Rect b = key_badge(button, scale, label.size());
  fill(b, {0.1f, 0.11f, 0.15f}, 0.85f, 5 * scale, std::max(1.0f, 1.5f * scale), {0.92f, 0.93f, 0.96f});
  text(label, b, std::max(8, static_cast<int>(std::lround(15 * scale))), {0.95f, 0.96f, 0.98f},
       TextAlign::Center, 1, false);
}

const UiRenderer::TextTexture* UiRenderer::text_texture(const std::string& s, int px, int wrap, bool bold,
                                                        TextAlign align) {
  // Everything that changes the pixels is in the key. Colour is not: the glyphs are white and take
  // their colour when drawn, so one texture serves every shade of a text.
  auto key = std::make_tuple(s, px, wrap, bold, static_cast<int>(align));
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    it->second.used = frame_;
    return &it->second;
  }
  std::optional<TextPixels> rgba = raster_->draw(s, px, bold, wrap, align);
  // A failure is not remembered, so the same text is tried again on the next call.
  if (!rgba) return nullptr;
  TextTexture t;
  t.w = rgba->w;
  t.h = rgba->h;
  t.used = frame_;
  glGenTextures(1, &t.texture);
  glBindTexture(GL_TEXTURE_2D, t.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.w, t.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  // The minifying filter above matters most: GL's default expects mipmaps, and without them the
  // texture would count as incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The pointer is good until evict_text drops the entry, so callers use it at once and queue only
  // the texture's name.
  return &texts_.emplace(key, t).first->second;
}

// Places a text in its box: h picks left, centre or right, and v is 0 for top, 1 for middle, 2 for
// bottom. A text too large for its box is not cut off, and spills over the edges.
void UiRenderer::text(const std::string& s, Rect box, int px, Vec3 color, TextAlign h, int v, bool shadow,
                      bool fit) {
  if (s.empty() || px <= 0) return;
  if (s.find_first_not_of(' ') == std::string::npos) return;
  // 0 would mean no wrapping except at line breaks, which is what the fitting below switches to
  // once one line has room.
  int wrap = static_cast<int>(box.w);
  if (fit && s.find('\n') == std::string::npos) {
    // A button's label keeps a margin on one line, a little smaller if need be, before it wraps.
    const float room = box.w * 0.88f;
    const int w = text_width(s, px, px >= 30);
    if (static_cast<float>(w) > room) {
      // Never below 0.7 of the size. With room 176 and a width of 220 at 40 pixels, the text goes
      // to 32 and stays on one line. With a width of 400 it would need 17 but stops at 28, where
      // it is still about 280 wide, so it wraps.
      const int smaller = std::max(static_cast<int>(std::ceil(static_cast<float>(px) * 0.7f)),
                                   static_cast<int>(static_cast<float>(px) * room / static_cast<float>(w)));
      if (static_cast<float>(w) * static_cast<float>(smaller) / static_cast<float>(px) <= room) wrap = 0;
      px = smaller;
    }
  }
  // Decided again after shrinking: a label that drops from 32 to 24 pixels is drawn in the regular
  // weight, though it was measured in bold.
  const bool bold = px >= 30;
  const TextTexture* t = text_texture(s, px, wrap, bold, h);
  if (!t) return;
  float x = box.x, y = box.y;
  if (h == TextAlign::Center) x = box.center_x() - static_cast<float>(t->w) / 2;
  if (h == TextAlign::Right) x = box.x + box.w - static_cast<float>(t->w);
  if (v == 1) y = box.center_y() - static_cast<float>(t->h) / 2;
  if (v == 2) y = box.y + box.h - static_cast<float>(t->h);
  // On whole pixels each texel falls on one screen pixel, so the linear filter does not blur the
  // glyphs.
  x = std::round(x), y = std::round(y);
  // White sums to 3 and a dark grey to well under 1. Dark text gets no rim, which would only smear
  // it.
  const bool light = color.x + color.y + color.z > 1.5f;
  if (shadow && light) {
    // A soft drop shadow and a faint dark rim keep light text readable over a bright 3D view (thin light
    // text over a pavement or a shelter was lost with the shadow alone): drawn with the text in one pass
    // over the box they cover together.
    const float d = std::max(1.0f, static_cast<float>(px) / 18);
    const float tw = static_cast<float>(t->w), th = static_cast<float>(t->h);
    // One pixel more at the left and top for the rim, and d at the right and bottom for the
    // shadow; d is at least 1, so the rim fits there too.
    const Rect all{x - 1, y - 1, tw + 1 + d, th + 1 + d};
    // Built here rather than in emit, because the box drawn is larger than the text while the
    // shader needs the text's own size and corner.
    if (runs_.empty() || runs_.back().kind != Kind::ShadowedText || runs_.back().texture != t->texture)
      runs_.push_back({Kind::ShadowedText, t->texture, true, static_cast<int>(vertices_.size()), 0});
    const float sx = 2 / static_cast<float>(width_), sy = 2 / static_cast<float>(height_);
    auto corner = [&](float u, float v) {
      Vertex out{};
      out.x = (all.x + u * all.w) * sx - 1;
      out.y = 1 - (all.y + v * all.h) * sy;
      // Pixels from the text's corner, starting at -1 in the margin, where the shader's coverage()
      // finds no glyphs.
      out.lx = u * all.w - 1, out.ly = v * all.h - 1;
      out.w = tw, out.h = th;
      out.r = color.x, out.g = color.y, out.b = color.z, out.a = 1;
      // For this kind the radius slot carries the shadow's offset, read in the shader as vShape.x.
      out.radius = d;
      return out;
    };
    const Vertex a = corner(0, 0), b = corner(1, 0), c = corner(0, 1), e = corner(1, 1);
    vertices_.insert(vertices_.end(), {a, b, c, c, b, e});
    runs_.back().count += 6;
    done();
    return;
  }
  auto draw_at = [&](float dx, float dy, Vec3 c, float a) {
    Style st;
    st.top = st.bottom = c;
    st.alpha = a;
    emit(Kind::Text, t->texture, true, {x + dx, y + dy, static_cast<float>(t->w), static_cast<float>(t->h)},
         st, 0, 0, 1, 1);
  };
  draw_at(0, 0, color, 1);
  done();
}

int UiRenderer::text_width(const std::string& s, int px, bool bold) {
  auto key = std::make_tuple(s, px, bold);
  if (auto it = widths_.find(key); it != widths_.end()) return it->second;
  // Texts that change every frame (a clock, a distance) would grow it without end.
  if (widths_.size() > 4096) widths_.clear();
  // A text that cannot be measured is stored as 0 wide, which text takes as fitting, so it is
  // neither shrunk nor kept on one line.
  const int w = raster_->width(s, px, bold).value_or(0);
  widths_.emplace(std::move(key), w);
  return w;
}

void UiRenderer::evict_text() {
  for (auto it = texts_.begin(); it != texts_.end();) {
    // frame_ counts calls of draw, so a text goes after 120 of them without use, about two seconds
    // at 60 a second. Erasing returns the next entry, which is why the loop has no step of its
    // own.
    if (frame_ - it->second.used > 120) {
      glDeleteTextures(1, &it->second.texture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

// Draws the widgets in the draw list's order, then the open dropdown's entries. under_overlay, if
// given, runs once: just before the first widget of an ad overlay's canvas, or after all widgets
// when there is none.
void UiRenderer::draw(const World& world, int width, int height, const UiState& state,
                      const std::function<void()>& under_overlay) {
  ++frame_;
  begin(width, height);
  deferred_ = true;
  const Object* open = state.open_dropdown.get();
  Rect open_box;
  float open_scale = 1;
  bool below_overlay = true;
  for (const DrawEntry& e : draw_list(world, static_cast<float>(width_), static_cast<float>(height_))) {
    const Object& o = *e.object;
    if (below_overlay && e.canvas && e.canvas->object().get_component<ads::AdOverlay>()) {
      below_overlay = false;
      if (under_overlay) {
        under_overlay();
        // Flushes what is queued and puts back the GL state the callback may have changed.
        begin(width_, height_);
      }
    }
    const Rect r = e.screen_rect();
    const float s = e.scale;
    const Button* button = o.get_component<Button>();
    const Selectable* selectable = o.get_component<Selectable>();
    float shade = 1;
    const DriveControl control = drive_control_of(o);
    const bool lit = control != DriveControl::None && drive_lights(control, state.drive);
    // The first case that fits decides. A widget that cannot be used stays dim even under the
    // pointer, and the touch and key shades reach only objects without a Selectable.
    if (selectable && selectable->enabled()) {
      if (!selectable->interactable)
        shade = 0.55f;
      else if (button && button->held())
        shade = 0.78f;
      else if (state.hover == &o)
        shade = 1.12f;
    } else if (selectable) {
      shade = 0.45f;  // switched off (a locked level's tile): it reads as out of reach
    } else if (state.touch && state.touch->holds(&o)) {
      shade = 0.72f;  // a held pedal or arrow looks pressed
    } else if (lit) {
      shade = 1.15f;  // a key or a controller works it
    }
    const bool label = has_label(o);
    const Panel* panel = o.get_component<Panel>();
    const Image* im = o.get_component<Image>();
    // From here on one object's parts are laid over each other: panel, image, lit frame, a bare
    // button's own box, slider, dropdown, text and key badge. A change of order changes what hides
    // what.
    if (panel && panel->enabled()) fill(r, panel->color, std::clamp(panel->alpha, 0.0f, 1.0f));
    if (im && im->enabled()) image(o, r, s, shade, label, state);
    if (lit && im && im->enabled()) {
      const SpriteLook look = sprite_look(im->sprite);
      const float side = std::min(r.w, r.h);
      const float grow = 3 * s;
      frame({r.x - grow, r.y - grow, r.w + grow * 2, r.h + grow * 2}, std::max(2.0f, 3 * s), {1, 0.95f, 0.6f},
            0.95f, (look.form == SpriteForm::Rect ? look.radius * side : side / 2) + grow);
    }
    // A button with no look of its own (the ad's close button) still has to be found on any background.
    if (button && button->enabled() && !(im && im->enabled()) && !(panel && panel->enabled()))
      fill(r, Vec3{0.24f, 0.26f, 0.32f} * shade, 0.92f, std::min(r.w, r.h) * 0.22f, std::max(1.0f, 2 * s),
           Vec3{0.85f, 0.87f, 0.92f});
    if (const Slider* sl = o.get_component<Slider>()) {
      // A switched-off slider (the volume while the music is off) stays in its place, dimmed.
      if (!sl->enabled()) shade = 0.45f;
      const float v = sl->normalized_value();
      const float th = std::max(4.0f, r.h * 0.22f);
      const float knob = std::min(r.h * 0.9f, r.w * 0.2f);
      // The track is inset by half a knob at each end, so the knob stays inside the box. For a box
      // of 200 by 40 the knob is 36 and the track 164; at 0.5 its middle lies at 18 + 82 = 100,
      // the centre.
      const Rect track{r.x + knob / 2, r.center_y() - th / 2, r.w - knob, th};
      fill(track, Vec3{0.16f, 0.18f, 0.23f} * shade, 1, th / 2);
      fill({track.x, track.y, track.w * v, track.h}, Vec3{0.27f, 0.57f, 0.96f} * shade, 1, th / 2);
      Style k;
      k.top = Vec3{1, 1, 1} * std::min(1.0f, shade);
      k.bottom = Vec3{0.82f, 0.85f, 0.9f} * std::min(1.0f, shade);
      k.radius = knob / 2;
      k.border = std::max(1.0f, 2 * s);
      k.border_color = {0.13f, 0.37f, 0.8f};
      quad({track.x + track.w * v - knob / 2, r.center_y() - knob / 2, knob, knob}, k);
    }
    if (const Dropdown* dd = o.get_component<Dropdown>(); dd && dd->enabled()) {
      const float pad = 14 * s;
      const int px = std::max(8, static_cast<int>(r.h * 0.45f));
      // The caption's box stops short of the arrow, which takes a strip half as wide as the box is
      // high at the right end.
      text(dd->caption(), {r.x + pad, r.y, r.w - pad * 2 - r.h * 0.5f, r.h}, px, {0.1f, 0.12f, 0.16f},
           TextAlign::Left, 1, false);
      text(open == &o ? "\u25B2" : "\u25BC", {r.x + r.w - pad - r.h * 0.5f, r.y, r.h * 0.5f, r.h}, px,
           {0.2f, 0.24f, 0.32f}, TextAlign::Center, 1, false);
      // Only noted here. The entries are drawn after the loop, so widgets later in the list do not
      // cover them.
      if (open == &o) open_box = r, open_scale = s;
    }
    if (const Text* t = o.get_component<Text>(); t && t->enabled()) {
      const int px = std::max(6, static_cast<int>(std::lround(static_cast<float>(t->fontSize) * s)));
      text(t->text, r, px, t->color, h_align(t->alignment), v_align(t->alignment), true, is_label(o));
    }
    if (const KeyShortcut* key = o.get_component<KeyShortcut>();
        key && key->enabled() && button && button->enabled())
      if (auto it = state.key_labels.find(key->action); it != state.key_labels.end())
        key_cap(it->second, r, s);
  }
  if (below_overlay && under_overlay) {
    under_overlay();
    begin(width_, height_);
  }
  if (open) {
    if (const Dropdown* dd = open->get_component<Dropdown>()) {
      const int n = static_cast<int>(dd->options.size());
      for (int i = 0; i < n; ++i) {
        Rect e = dropdown_entry(open_box, i, n, static_cast<float>(height_));
        // The chosen entry is blue with white text, the others light with dark text.
        const bool current = i == dd->value;
        fill(e, current ? Vec3{0.27f, 0.57f, 0.96f} : Vec3{0.95f, 0.96f, 0.97f}, 1);
        // A line one pixel high along the bottom edge separates the entries.
        fill({e.x, e.y + e.h - 1, e.w, 1}, {0.7f, 0.72f, 0.78f}, 1);
        text(dd->options[static_cast<std::size_t>(i)], {e.x + 14 * open_scale, e.y, e.w, e.h},
             std::max(8, static_cast<int>(e.h * 0.45f)), current ? Vec3{1, 1, 1} : Vec3{0.1f, 0.12f, 0.16f},
             TextAlign::Left, 1, false);
      }
    }
  }
  // Everything queued goes out before evict_text deletes textures.
  flush();
  deferred_ = false;
  evict_text();
}

}  // namespace bl::render
