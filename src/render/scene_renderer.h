#pragma once
// Draws the 3D view: lit, flat-shaded solids from SceneVisuals, a fog to the quality level's draw
// distance, and at the top quality level a shadow map from the sun. The minimap is the same world drawn
// again from above into a corner of the picture.

#include <array>
#include <vector>

#include "render/camera.h"
#include "render/gl_program.h"
#include "render/scene_visuals.h"

namespace bl::render {

// What each quality level (0..3) buys.
struct QualitySettings {
  int msaa_samples;
  float draw_distance;  // metres
  bool shadows;
};
QualitySettings quality_settings(int level);

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Into the bound framebuffer (width x height); `time` is seconds for the water's ripple.
  void draw(const SceneVisuals& visuals, const View& view, int width, int height, const QualitySettings& q,
            float time);
  // The minimap: `view` (orthographic, from above) into the box `x, y, w, h` of a framebuffer `height`
  // pixels high (top-left origin), without fog, shadows, people or the player's bus.
  void draw_map(const SceneVisuals& visuals, const View& view, int x, int y, int w, int h, int height, float time);

 private:
  struct Mesh {
    unsigned vao = 0, vbo = 0;
    int count = 0;
  };
  void ensure_shadow_map();
  void pass(std::vector<const VisualItem*>& opaque, std::vector<const VisualItem*>& clear, const Mat4& view_proj,
            Vec3 eye, float fog_far, const Mat4* light_vp, float time);

  GlProgram lit_;
  GlProgram depth_;
  std::array<Mesh, static_cast<std::size_t>(MeshKind::Count)> meshes_{};
  unsigned shadow_fbo_ = 0, shadow_tex_ = 0;
};

}  // namespace bl::render
