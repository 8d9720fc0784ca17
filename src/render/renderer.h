#pragma once
// One drawn frame of the world: the 3D view and the widgets into an off-screen target (multisampled by
// the quality level), resolved to the window. On a software GL, with a depth buffer in the window, the
// frame is drawn straight into the window's back buffer instead: copying a picture into the window is a
// shader pass over every pixel there. The resolved picture (or the back buffer) is what screenshots save.

#include <memory>
#include <string>
#include <vector>

#include "render/camera.h"
#include "render/hud.h"
#include "render/scene_renderer.h"
#include "render/scene_visuals.h"
#include "render/ui_renderer.h"

namespace bl {
class World;
}

namespace bl::render {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // rows from the top
};

// A widget hides the whole screen (an opaque full-screen panel): the 3D view under it need not be drawn.
bool screen_covered(const World& world, int width, int height);

class Renderer {
 public:
  Renderer();  // needs a current GL 3.3 context
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws into the off-screen target; `overlay` lines go in a box at the top left (the frame times).
  void draw(const World& world, int width, int height, int quality, const UiState& ui, float dt,
            const std::vector<std::string>& overlay);
  // Copies the last frame to the window's framebuffer.
  void present();
  Picture read_picture() const;

  // A line in a pill at the bottom middle, over everything (a replay says so there); empty for none.
  void set_caption(std::string caption) { caption_ = std::move(caption); }
  // How much of the 3D view the sky's colour hides in the next frames, 0 to 1 (the menus' city fading in
  // at the start): at 1 the 3D view is not drawn at all.
  void set_sky_veil(float veil) { sky_veil_ = veil; }

  CameraRig& camera() { return camera_; }
  UiRenderer& ui() { return *ui_; }

 private:
  void ensure_target(int width, int height, int samples);
  void draw_minimap_marks(const MinimapFrame& map, int height);
  void draw_edge_arrow(const EdgeArrow& arrow, int height);
  void draw_banners(int width, int height);
  void release_target();

  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<UiRenderer> ui_;
  CameraRig camera_;
  Motions motions_;
  float time_ = 0;
  std::string caption_;
  float sky_veil_ = 0;
  bool software_ = false;  // the GL draws on the CPU (quality_settings)
  bool direct_ = false;    // this frame goes straight into the window's framebuffer
  int width_ = 0, height_ = 0, samples_ = -1;
  unsigned msaa_fbo_ = 0, msaa_color_ = 0, msaa_depth_ = 0;  // none without multisampling
  unsigned resolve_fbo_ = 0, resolve_color_ = 0, resolve_depth_ = 0;
};

}  // namespace bl::render
