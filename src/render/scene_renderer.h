#pragma once
// Draws the 3D view: lit, flat-shaded solids from SceneVisuals, a fog to the quality level's draw
// distance, the paths as faint lines, and at the top quality level a shadow map from the sun.

#include <array>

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

 private:
  struct Mesh {
    unsigned vao = 0, vbo = 0;
    int count = 0;
  };
  void ensure_shadow_map();

  GlProgram lit_;
  GlProgram depth_;
  std::array<Mesh, static_cast<std::size_t>(MeshKind::Count)> meshes_{};
  unsigned line_vao_ = 0, line_vbo_ = 0;
  unsigned shadow_fbo_ = 0, shadow_tex_ = 0;
};

}  // namespace bl::render
