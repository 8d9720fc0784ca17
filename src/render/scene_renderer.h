#pragma once
// Draws the 3D view: lit, flat-shaded solids from SceneVisuals, a fog to the quality level's draw
// distance, and at the top quality level a shadow map from the sun. The still city comes from merged
// meshes (still_city.h), near chunks first, so the hidden parts behind them cost little; the ground and
// water go last. The minimap is the still city drawn once from straight above into a texture (again
// whenever the merged meshes are made again), laid under what moves, drawn afresh each frame.

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "render/camera.h"
#include "render/gl_program.h"
#include "render/scene_visuals.h"
#include "render/still_city.h"

namespace bl::render {

// The sky the 3D view is cleared to and its fog fades into; a veil over the view is drawn in it too.
inline constexpr Vec3 kSky{0.62f, 0.77f, 0.92f};

// What each quality level (0..3) buys. A software GL (`software`) draws every sample on the CPU: it
// gets no multisampling, which would multiply the cost of every pixel, at any level, and a shadow map of
// half the side, read at its nearest texel.
struct QualitySettings {
  int msaa_samples;
  float draw_distance;  // metres
  bool shadows;
  int shadow_size;              // texels a side of the sun's depth map, when `shadows`
  bool shadow_filtered = true;  // four texels blended at a shadow's edge, not the nearest one
};
QualitySettings quality_settings(int level, bool software = false);
// Whether GL_RENDERER names a rasteriser that runs on the CPU (Mesa's llvmpipe and softpipe, SwiftShader).
bool is_software_renderer(std::string_view gl_renderer);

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
  void draw_map(const SceneVisuals& visuals, const View& view, int x, int y, int w, int h, int height,
                float time);

 private:
  struct Mesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int count = 0;
  };
  struct ChunkDraw {
    const StillChunk* chunk;
    bool cull;     // the eye is well outside: the closed solids' far sides are left out
    bool shadows;  // within the sun's box
  };
  // What one pass draws, culled and in order.
  struct Batch {
    std::vector<ChunkDraw> chunks, late_chunks;
    std::vector<const VisualItem*> opaque, late;  // drawn one at a time
    // One solid or one merged piece, sorted far to near.
    struct Clear {
      float distance;
      const VisualItem* item;
      const StillPiece* piece;
    };
    std::vector<Clear> clear;
  };
  void sync(const SceneVisuals& visuals);
  void upload(StillGeometry geometry);
  void ensure_shadow_map(int size, bool filtered);
  void cull_still(Batch& batch, const Mat4& view_proj, Vec3 eye, float far_z, const Mat4* light_vp,
                  bool cull) const;
  GlProgram& use(Look look, bool shadows);
  void pass(Batch& batch, const Mat4& view_proj, Vec3 eye, float fog_far, const Mat4* light_vp, float time);
  // The still city and the ground under it, from straight above, into map_base_ (premultiplied alpha).
  void bake_map_base();
  void draw_map_base(const Mat4& view_proj);

  struct PassUniforms {
    Mat4 view_proj, light_vp;
    Vec3 eye;
    float fog_far = 0, time = 0;
  };
  std::array<std::unique_ptr<GlProgram>, 8> lit_;  // by look, with and without shadows
  std::array<int, 8> lit_pass_{};                  // the pass whose uniforms each one holds
  int pass_id_ = 0;
  PassUniforms pass_;
  GlProgram* current_ = nullptr;
  GlProgram depth_;
  std::array<Mesh, static_cast<std::size_t>(MeshKind::Count)> meshes_{};
  StillCity still_;
  std::vector<StillChunk> chunks_;
  std::vector<StillPiece> pieces_;
  Vec3 city_lo_, city_hi_;  // the still city's bounds, the ground left out; empty when none
  Mesh still_mesh_;
  std::vector<const VisualItem*> loose_;  // this frame's solids drawn one at a time
  unsigned shadow_fbo_ = 0, shadow_tex_ = 0;
  int shadow_size_ = 0;
  bool shadow_filtered_ = true;
  // The minimap's still picture: the texture, the lens it was drawn with, the world box it covers.
  struct MapBase {
    unsigned texture = 0;
    Mat4 view_proj;
    Vec3 lo, hi;
    bool stale = true;
  };
  MapBase map_base_;
  GlProgram map_quad_;
  Mesh quad_mesh_;
};

}  // namespace bl::render
