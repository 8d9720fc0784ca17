#include "render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ads/ad_networks.h"
#include "platform/core/world.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/panel.h"
#include "render/dashboard.h"
#include "render/gl_program.h"
#include "render/hud.h"

namespace bl::render {

bool screen_covered(const World& world, int width, int height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  for (const DrawEntry& e : draw_list(world, w, h)) {
    const Panel* panel = e.object->get_component<Panel>();
    if (!panel || !panel->enabled() || panel->alpha < 1) continue;
    const Rect r = e.screen_rect();
    if (r.x <= 0 && r.y <= 0 && r.x + r.w >= w && r.y + r.h >= h) return true;
  }
  return false;
}

Renderer::Renderer() : scene_(std::make_unique<SceneRenderer>()), ui_(std::make_unique<UiRenderer>()) {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  software_ = name && is_software_renderer(name);
}

Renderer::~Renderer() {
  release_target();
}

void Renderer::release_target() {
  if (msaa_fbo_) glDeleteFramebuffers(1, &msaa_fbo_);
  if (msaa_color_) glDeleteRenderbuffers(1, &msaa_color_);
  if (msaa_depth_) glDeleteRenderbuffers(1, &msaa_depth_);
  if (resolve_fbo_) glDeleteFramebuffers(1, &resolve_fbo_);
  if (resolve_color_) glDeleteRenderbuffers(1, &resolve_color_);
  if (resolve_depth_) glDeleteRenderbuffers(1, &resolve_depth_);
  msaa_fbo_ = msaa_color_ = msaa_depth_ = resolve_fbo_ = resolve_color_ = resolve_depth_ = 0;
}

namespace {

// The window's own framebuffer has depth to draw a 3D view into.
bool window_has_depth() {
  GLint bound = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint bits = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                        &bits);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
  return glGetError() == GL_NO_ERROR && bits >= 16;
}

}  // namespace

void Renderer::ensure_target(int width, int height, int samples) {
  GLint max_samples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
  samples = std::min(samples, static_cast<int>(max_samples));
  if (width == width_ && height == height_ && samples == samples_ && (resolve_fbo_ || direct_)) return;
  release_target();
  width_ = width, height_ = height, samples_ = samples;
  // A software GL copies into the window with a shader pass over every pixel (the window's rows run the
  // other way), some 5 ms at 1280 x 720. Without multisampling there is nothing to resolve, so the frame
  // goes straight into the window.
  direct_ = software_ && samples <= 1 && window_has_depth();
  if (direct_) return;
  glGenFramebuffers(1, &resolve_fbo_);
  glGenRenderbuffers(1, &resolve_color_);
  glBindRenderbuffer(GL_RENDERBUFFER, resolve_color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, resolve_fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolve_color_);
  if (samples <= 1) {
    // Without multisampling the frame is drawn straight into the picture: no resolve to pay for.
    glGenRenderbuffers(1, &resolve_depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolve_depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolve_depth_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return;
  }
  glGenFramebuffers(1, &msaa_fbo_);
  glGenRenderbuffers(1, &msaa_color_);
  glGenRenderbuffers(1, &msaa_depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, msaa_color_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, msaa_depth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaa_depth_);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::draw(const World& world, int width, int height, int quality, const UiState& ui, float dt,
                    const std::vector<std::string>& overlay) {
  width = std::max(1, width), height = std::max(1, height);
  const QualitySettings q = quality_settings(quality, software_);
  ensure_target(width, height, q.msaa_samples);
  time_ += dt;
  const unsigned frame_fbo = direct_ ? 0 : msaa_fbo_ ? msaa_fbo_ : resolve_fbo_;
  glBindFramebuffer(GL_FRAMEBUFFER, frame_fbo);
  SceneVisuals visuals = collect_scene_visuals(world, motions_, dt);
  const View view =
      camera_.update(world, visuals.first_bus, visuals.first_bus_forward, dt, visuals.first_bus_length);
  if (view.cockpit) add_dashboard(visuals, world);
  // Under a full veil the sky is all there is of the 3D view.
  const bool covered = screen_covered(world, width, height);
  if (covered || sky_veil_ >= 1) {
    glViewport(0, 0, width, height);
    if (!covered) glClearColor(kSky.x, kSky.y, kSky.z, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    scene_->draw(visuals, view, width, height, q, time_);
  }
  // Under the widgets, so the game's own panels (objective, pause, the end screens) cover them; under a
  // panel it is not drawn at all.
  std::optional<MinimapFrame> map = minimap_frame(world, width, height);
  if (map && hit_test(world, map->box.center_x(), map->box.center_y(), static_cast<float>(width),
                      static_cast<float>(height)))
    map.reset();
  if (map) {
    const int w = std::max(1, static_cast<int>(std::lround(map->box.w)));
    const int h = std::max(1, static_cast<int>(std::lround(map->box.h)));
    // The still city comes from a picture drawn once: the map costs little enough to follow every frame.
    // Straight into the frame, so the software GL need not finish a picture of its own to read it back.
    const int x = static_cast<int>(std::lround(map->box.x)), y = static_cast<int>(std::lround(map->box.y));
    scene_->draw_map(visuals, minimap_view(*map), x, y, w, h, height, time_);
    glViewport(0, 0, width, height);
  }
  ui_->begin(width, height);
  if (!covered && sky_veil_ > 0 && sky_veil_ < 1)
    ui_->fill({0, 0, static_cast<float>(width), static_cast<float>(height)}, kSky, sky_veil_);
  if (map) draw_minimap_marks(*map, height);
  if (std::optional<EdgeArrow> arrow = stop_arrow(world, view, width, height))
    draw_edge_arrow(*arrow, height);
  ui_->draw(world, width, height, ui, [&] { draw_banners(width, height); });
  if (!overlay.empty()) {
    ui_->begin(width, height);
    const float line = 20;
    ui_->fill({8, 8, 330, line * static_cast<float>(overlay.size()) + 12}, {0, 0, 0}, 0.6f, 6);
    for (std::size_t i = 0; i < overlay.size(); ++i)
      ui_->text(overlay[i], {16, 14 + line * static_cast<float>(i), 320, line}, 15, {0.9f, 1, 0.9f},
                TextAlign::Left, 0, false);
  }
  if (!caption_.empty()) {
    ui_->begin(width, height);
    const float scale = static_cast<float>(height) / 720.0f;
    const Rect box{static_cast<float>(width) / 2 - 260 * scale, static_cast<float>(height) - 40 * scale,
                   520 * scale, 30 * scale};
    ui_->fill(box, {0, 0, 0}, 0.6f, 8 * scale);
    ui_->text(caption_, box, static_cast<int>(std::lround(18 * scale)), {1, 1, 1}, TextAlign::Center, 0,
              false);
  }
  if (msaa_fbo_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_fbo_);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::draw_minimap_marks(const MinimapFrame& map, int height) {
  const float s = static_cast<float>(height) / kDefaultScreenHeight;
  for (const MapIcon& icon : map.icons) {
    const float d = icon.size;
    const Rect r{icon.x - d / 2, icon.y - d / 2, d, d};
    if (icon.player) {
      // The bus: an arrow up the map, the way it faces.
      ui_->triangle({icon.x - d * 0.7f, icon.y - d * 0.9f, d * 1.4f, d * 1.8f}, 0, icon.color, 1,
                    std::max(1.0f, 2 * s), {0.1f, 0.1f, 0.12f});
    } else {
      ui_->sprite(icon.sprite, r, icon.color, icon.at_edge ? 0.8f : 1);
    }
  }
  ui_->frame(map.box, std::max(2.0f, 3 * s), {0.95f, 0.96f, 0.98f}, 0.9f);
}

void Renderer::draw_edge_arrow(const EdgeArrow& a, int height) {
  const float s = static_cast<float>(height) / kDefaultScreenHeight;
  const Vec3 color = a.pick_up ? Vec3{0.25f, 0.9f, 0.35f} : Vec3{1.0f, 0.62f, 0.15f};
  const float w = kEdgeArrowWidth * s, h = kEdgeArrowHeight * s;
  ui_->triangle({a.x - w / 2, a.y - h / 2, w, h}, a.degrees, color, 0.95f, std::max(1.5f, 2.5f * s),
                {1, 1, 1});
  // The distance, in the box the arrow's place kept clear for it.
  char label[32];
  std::snprintf(label, sizeof label, "%.0f m", a.metres);
  ui_->text(label, a.label_box, static_cast<int>(std::lround(20 * s)), {1, 1, 1}, TextAlign::Center, 1, true);
}

void Renderer::draw_banners(int width, int height) {
  const ads::AdNetworks* hub = ads::networks();
  if (!hub) return;
  const float s = static_cast<float>(height) / kDefaultScreenHeight;
  for (const BannerBox& b : banner_boxes(hub->visible_banners(), width, height)) {
    ui_->fill(b.box, {0.97f, 0.97f, 0.95f}, 1, 0, std::max(1.0f, s), {0.55f, 0.57f, 0.62f});
    const Rect badge{b.box.x + 8 * s, b.box.center_y() - 11 * s, 34 * s, 22 * s};
    ui_->fill(badge, {0.98f, 0.78f, 0.2f}, 1, 4 * s);
    ui_->text("Ad", badge, static_cast<int>(std::lround(15 * s)), {0.15f, 0.12f, 0.05f}, TextAlign::Center, 1,
              false);
    ui_->text(b.network, {b.box.x + 48 * s, b.box.y, b.box.w - 56 * s, b.box.h},
              static_cast<int>(std::lround(22 * s)), {0.15f, 0.16f, 0.2f}, TextAlign::Center, 1, false, true);
  }
}

void Renderer::present() {
  if (!resolve_fbo_) return;  // drawn straight into the window, or nothing drawn yet
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve_fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Picture Renderer::read_picture() const {
  Picture p;
  if (!resolve_fbo_ && !direct_) return p;
  p.width = width_, p.height = height_;
  p.rgba.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, direct_ ? 0 : resolve_fbo_);
  // The software GLs show the back buffer by copying it, so it still holds the frame after the swap.
  if (direct_) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL's rows start at the bottom; pictures start at the top.
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  std::vector<unsigned char> tmp(row);
  for (int y = 0; y < height_ / 2; ++y) {
    unsigned char* a = p.rgba.data() + static_cast<std::size_t>(y) * row;
    unsigned char* b = p.rgba.data() + static_cast<std::size_t>(height_ - 1 - y) * row;
    std::copy(a, a + row, tmp.data());
    std::copy(b, b + row, a);
    std::copy(tmp.data(), tmp.data() + row, b);
  }
  for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
  return p;
}

}  // namespace bl::render
