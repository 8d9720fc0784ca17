#include "render/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "platform/core/world.h"

namespace bl::render {

Renderer::Renderer() : scene_(std::make_unique<SceneRenderer>()), ui_(std::make_unique<UiRenderer>()) {}

Renderer::~Renderer() { release_target(); }

void Renderer::release_target() {
  if (msaa_fbo_) glDeleteFramebuffers(1, &msaa_fbo_);
  if (msaa_color_) glDeleteRenderbuffers(1, &msaa_color_);
  if (msaa_depth_) glDeleteRenderbuffers(1, &msaa_depth_);
  if (resolve_fbo_) glDeleteFramebuffers(1, &resolve_fbo_);
  if (resolve_color_) glDeleteRenderbuffers(1, &resolve_color_);
  msaa_fbo_ = msaa_color_ = msaa_depth_ = resolve_fbo_ = resolve_color_ = 0;
}

void Renderer::ensure_target(int width, int height, int samples) {
  if (width == width_ && height == height_ && samples == samples_ && msaa_fbo_) return;
  release_target();
  GLint max_samples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
  samples = std::min(samples, static_cast<int>(max_samples));
  width_ = width, height_ = height, samples_ = samples;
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
  glGenFramebuffers(1, &resolve_fbo_);
  glGenRenderbuffers(1, &resolve_color_);
  glBindRenderbuffer(GL_RENDERBUFFER, resolve_color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, resolve_fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolve_color_);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::draw(const World& world, int width, int height, int quality, const UiState& ui, float dt,
                    const std::vector<std::string>& overlay) {
  width = std::max(1, width), height = std::max(1, height);
  const QualitySettings q = quality_settings(quality);
  ensure_target(width, height, q.msaa_samples);
  time_ += dt;
  glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo_);
  SceneVisuals visuals = collect_scene_visuals(world, spin_, dt);
  const View view = camera_.update(world, visuals.first_bus, visuals.first_bus_forward, dt);
  scene_->draw(visuals, view, width, height, q, time_);
  ui_->draw(world, width, height, ui);
  if (!overlay.empty()) {
    ui_->begin(width, height);
    const float line = 20;
    ui_->fill({8, 8, 330, line * static_cast<float>(overlay.size()) + 12}, {0, 0, 0}, 0.6f, 6);
    for (std::size_t i = 0; i < overlay.size(); ++i)
      ui_->text(overlay[i], {16, 14 + line * static_cast<float>(i), 320, line}, 15, {0.9f, 1, 0.9f}, TextAlign::Left, 0,
                false);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_fbo_);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::present() {
  if (!resolve_fbo_) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve_fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Picture Renderer::read_picture() const {
  Picture p;
  if (!resolve_fbo_) return p;
  p.width = width_, p.height = height_;
  p.rgba.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve_fbo_);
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
