#include "render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace bl::render {

namespace {

const Vec3 kSun = Vec3{-0.45f, 1.0f, -0.35f}.normalized();

// One program per look and shadow setting: the software renderer runs every branch of a shader for
// every fragment, so the looks a solid does not have would cost it all the same. Faces are flat: the
// light is worked out at a triangle's last corner, which carries its face's normal (meshes.h), and read
// by every pixel of the face; per pixel only the fog, the ground's grid, the water's ripple and the shadow.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aColor;
layout(location = 2) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightVP;
uniform vec3 uEye;
uniform vec3 uSun;
out vec3 vWorld;
flat out vec3 vColor;
#if LOOK != 3
#if SHADOWS
flat out vec2 vShade;  // the light from the sky and from the sun
#else
flat out float vShade;
#endif
#endif
#if SHADOWS
out vec4 vLight;
#endif
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vColor = aColor;
#if LOOK != 3
  // The inverse transpose up to its scale, which the normalising drops: columns crossed.
  mat3 m = mat3(uModel);
  vec3 n = normalize(cross(m[1], m[2]) * aNormal.x + cross(m[2], m[0]) * aNormal.y +
                     cross(m[0], m[1]) * aNormal.z);
  // The side seen is the one lit: a plane from below, a solid from inside.
  if (dot(n, uEye - w.xyz) < 0.0) n = -n;
  float sky = 0.36 + 0.2 * (0.5 + 0.5 * n.y);
  float sun = 0.58 * max(dot(n, uSun), 0.0);
#if SHADOWS
  vShade = vec2(sky, sun);
#else
  vShade = sky + sun;
#endif
#endif
#if SHADOWS
  vLight = uLightVP * w;
#endif
  gl_Position = uViewProj * w;
}
)";

// LOOK: 0 lit, 1 ground (a 5 m grid), 2 water (a ripple), 3 unlit.
const char* kLitFragment = R"(
in vec3 vWorld;
flat in vec3 vColor;
#if LOOK != 3
#if SHADOWS
flat in vec2 vShade;
#else
flat in float vShade;
#endif
#endif
#if SHADOWS
in vec4 vLight;
uniform sampler2DShadow uShadowMap;
#endif
uniform float uOpacity;
uniform vec3 uEye;
uniform vec3 uSky;
uniform float uFogFar;
uniform float uTime;
#if LOOK == 1
uniform vec4 uCity;  // the still city's bounds on the ground: x, z low, then high
uniform float uCityHaze;
#endif
out vec4 frag;
void main() {
  vec3 col = vColor;
#if LOOK != 3
#if LOOK == 1
  vec2 g = abs(fract(vWorld.xz / 5.0 + 0.5) - 0.5) * 5.0;
  float line = min(g.x, g.y);
  float aa = max(fwidth(line), 0.001);
  // Far off, a line thinner than a pixel darkens only the share of it that it covers: left at full
  // strength it would darken all the distant ground.
  float strength = min(1.0, 0.1 / aa);
  col *= 1.0 - 0.16 * strength * (1.0 - smoothstep(0.05, 0.05 + aa * 1.5, line));
#elif LOOK == 2
  float w = sin(vWorld.x * 0.7 + uTime * 1.3) * sin(vWorld.z * 0.5 + uTime * 0.9);
  col += vec3(0.04, 0.06, 0.08) * w;
#endif
#if SHADOWS
  float sh = 1.0;
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0)
    sh = texture(uShadowMap, vec3(p.xy, p.z - 0.002));
  col *= vShade.x + vShade.y * mix(0.35, 1.0, sh);
#else
  col *= vShade;
#endif
#endif
  float fog = smoothstep(uFogFar * 0.5, uFogFar, length(uEye - vWorld));
#if LOOK == 1
  // The bare ground beyond the city fades into the sky over kHazeBeyondCity metres: seen past the last
  // street it would be a dark band under the horizon.
  vec2 beyond = max(max(uCity.xy - vWorld.xz, vWorld.xz - uCity.zw), 0.0);
  fog = max(fog, smoothstep(0.0, uCityHaze, length(beyond)));
#endif
  frag = vec4(mix(col, uSky, fog), uOpacity);
}
)";

const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightVP;
void main() { gl_Position = uLightVP * uModel * vec4(aPos, 1.0); }
)";

const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// The minimap's still picture laid on the ground under the map's lens; it holds premultiplied colours.
const char* kMapQuadVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
uniform mat4 uBakeVP;
out vec2 vUv;
void main() {
  vUv = (uBakeVP * vec4(aPos, 1.0)).xy * 0.5 + 0.5;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kMapQuadFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uPicture;
out vec4 frag;
void main() { frag = texture(uPicture, vUv); }
)";

// The still picture's detail: four texels a metre is finer than the map shows at its closest on a 1080-line
// screen; a big city gets fewer, to stay within 2048 texels a side (16 MiB).
constexpr float kMapTexelsPerMetre = 4;
constexpr float kMapMaxTexels = 2048;
// The thinnest paint the still picture keeps (a centre line), in metres (see bake_map_base).
constexpr float kMapThinnestPaint = 0.15f;

// A pass with its fog this far off has none (the minimap).
constexpr float kNoFog = 1e6f;
// The bare ground fades into the sky over this many metres beyond the still city's last solid.
constexpr float kHazeBeyondCity = 25;

Vec3 item_position(const VisualItem& item) {
  return {item.model.at(0, 3), item.model.at(1, 3), item.model.at(2, 3)};
}

// The box lies wholly on the far side of one of the clip volume's planes.
bool outside(const Mat4& vp, Vec3 lo, Vec3 hi) {
  std::array<std::array<float, 4>, 8> c{};
  for (int i = 0; i < 8; ++i) {
    const Vec3 p{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    for (int r = 0; r < 4; ++r)
      c[static_cast<std::size_t>(i)][static_cast<std::size_t>(r)] =
          vp.at(r, 0) * p.x + vp.at(r, 1) * p.y + vp.at(r, 2) * p.z + vp.at(r, 3);
  }
  for (std::size_t axis = 0; axis < 3; ++axis) {
    bool below = true, above = true;
    for (const auto& v : c) {
      below = below && v[axis] < -v[3];
      above = above && v[axis] > v[3];
    }
    if (below || above) return true;
  }
  return false;
}

float distance_to_box(Vec3 p, Vec3 lo, Vec3 hi) {
  const Vec3 q{std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y), std::clamp(p.z, lo.z, hi.z)};
  return distance(p, q);
}

const Mat4 kIdentity;

void draw_indices(std::uint32_t first, std::uint32_t count) {
  if (count == 0) return;
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
}

}  // namespace

QualitySettings quality_settings(int level, bool software) {
  QualitySettings q{};
  switch (std::clamp(level, 0, 3)) {
    case 0:
      q = {0, 140, false, 0};
      break;
    case 1:
      q = {2, 220, false, 0};
      break;
    case 2:
      q = {4, 320, false, 0};
      break;
    default:
      q = {4, 450, true, 2048};
      break;
  }
  if (software) {
    // Every texel of the sun's depth is drawn and cleared on the CPU too: a quarter of them, the shadows'
    // edges a little softer. Read at the nearest texel, not blended from four: the edges step by a texel
    // (14 cm), and a frame at the top level costs about a tenth less there.
    q.msaa_samples = 0;
    q.shadow_size /= 2;
    q.shadow_filtered = false;
  }
  return q;
}

bool is_software_renderer(std::string_view name) {
  for (std::string_view soft : {"llvmpipe", "softpipe", "SwiftShader", "swrast"})
    if (name.find(soft) != std::string_view::npos) return true;
  return false;
}

SceneRenderer::SceneRenderer() {
  for (std::size_t k = 0; k < meshes_.size(); ++k) {
    const IndexedMesh im = make_indexed_mesh(static_cast<MeshKind>(k));
    Mesh& m = meshes_[k];
    m.count = static_cast<int>(im.indices.size());
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    // Positions, then normals.
    std::vector<Vec3> data = im.points;
    data.insert(data.end(), im.normals.begin(), im.normals.end());
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(Vec3)), data.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3),
                          reinterpret_cast<const void*>(im.points.size() * sizeof(Vec3)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(im.indices.size() * sizeof(std::uint32_t)),
                 im.indices.data(), GL_STATIC_DRAW);
  }
  glGenVertexArrays(1, &still_mesh_.vao);
  glGenBuffers(1, &still_mesh_.vbo);
  glGenBuffers(1, &still_mesh_.ibo);
  glBindVertexArray(still_mesh_.vao);
  glBindBuffer(GL_ARRAY_BUFFER, still_mesh_.vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(StillVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(StillVertex),
                        reinterpret_cast<const void*>(offsetof(StillVertex, color)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(StillVertex),
                        reinterpret_cast<const void*>(offsetof(StillVertex, normal)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, still_mesh_.ibo);
  glGenVertexArrays(1, &quad_mesh_.vao);
  glGenBuffers(1, &quad_mesh_.vbo);
  glBindVertexArray(quad_mesh_.vao);
  glBindBuffer(GL_ARRAY_BUFFER, quad_mesh_.vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
  glBindVertexArray(0);
}

SceneRenderer::~SceneRenderer() {
  auto release = [](Mesh& m) {
    glDeleteBuffers(1, &m.ibo);
    glDeleteBuffers(1, &m.vbo);
    glDeleteVertexArrays(1, &m.vao);
  };
  release(still_mesh_);
  release(quad_mesh_);
  for (Mesh& m : meshes_) release(m);
  if (map_base_.texture) glDeleteTextures(1, &map_base_.texture);
  if (shadow_tex_) glDeleteTextures(1, &shadow_tex_);
  if (shadow_fbo_) glDeleteFramebuffers(1, &shadow_fbo_);
}

void SceneRenderer::sync(const SceneVisuals& visuals) {
  StillCity::Split split = still_.split(visuals);
  loose_ = std::move(split.loose);
  if (split.changed) upload(build_still_geometry(split.merged));
}

void SceneRenderer::upload(StillGeometry g) {
  glBindVertexArray(still_mesh_.vao);
  glBindBuffer(GL_ARRAY_BUFFER, still_mesh_.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertices.size() * sizeof(StillVertex)),
               g.vertices.data(), GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indices.size() * sizeof(std::uint32_t)),
               g.indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  chunks_ = std::move(g.chunks);
  pieces_ = std::move(g.pieces);
  // What stands (and the water): the ground's own chunks reach far beyond the city.
  constexpr float inf = std::numeric_limits<float>::infinity();
  city_lo_ = {inf, inf, inf}, city_hi_ = {-inf, -inf, -inf};
  for (const StillChunk& c : chunks_) {
    if (c.look == Look::Ground) continue;
    city_lo_ = {std::min(city_lo_.x, c.lo.x), std::min(city_lo_.y, c.lo.y), std::min(city_lo_.z, c.lo.z)};
    city_hi_ = {std::max(city_hi_.x, c.hi.x), std::max(city_hi_.y, c.hi.y), std::max(city_hi_.z, c.hi.z)};
  }
  map_base_.stale = true;
}

void SceneRenderer::ensure_shadow_map(int size, bool filtered) {
  if (shadow_fbo_ && size == shadow_size_ && filtered == shadow_filtered_) return;
  if (shadow_tex_) glDeleteTextures(1, &shadow_tex_);
  if (shadow_fbo_) glDeleteFramebuffers(1, &shadow_fbo_);
  shadow_size_ = size;
  shadow_filtered_ = filtered;
  glGenTextures(1, &shadow_tex_);
  // Made on the shadow map's own unit: left bound on unit 0, the depth texture would be what the 2D
  // programs' samplers see there, which WebGL refuses to draw with.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadow_tex_);
  // GL_UNSIGNED_INT: the one type OpenGL ES takes for a 24-bit depth texture.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  const GLint filter = filtered ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glActiveTexture(GL_TEXTURE0);
  glGenFramebuffers(1, &shadow_fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex_, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
}

// What of the still city can show: a chunk wholly beyond the fog's end would be the sky's colour over the
// sky, so it is left out whole.
void SceneRenderer::cull_still(Batch& batch, const Mat4& view_proj, Vec3 eye, float far_z,
                               const Mat4* light_vp, bool cull) const {
  std::vector<std::pair<float, ChunkDraw>> near;
  for (const StillChunk& c : chunks_) {
    const float d = distance_to_box(eye, c.lo, c.hi);
    if (d > far_z || outside(view_proj, c.lo, c.hi)) continue;
    // From inside a solid, or with the near plane cutting into one, its far sides show.
    const ChunkDraw draw{&c, cull && d > 1, light_vp && !outside(*light_vp, c.lo, c.hi)};
    if (drawn_last(c.look))
      batch.late_chunks.push_back(draw);
    else
      near.emplace_back(d, draw);
  }
  std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [d, c] : near) batch.chunks.push_back(c);
  for (const StillPiece& p : pieces_) {
    const float d = distance(p.center, eye);
    const Vec3 r{p.radius, p.radius, p.radius};
    if (d - p.radius > far_z || outside(view_proj, p.center - r, p.center + r)) continue;
    batch.clear.push_back({d, nullptr, &p});
  }
}

void SceneRenderer::draw(const SceneVisuals& visuals, const View& view, int width, int height,
                         const QualitySettings& q, float time) {
  sync(visuals);
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  const float far_z = q.draw_distance;
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
  const Mat4 view_proj = view_projection(view, aspect, far_z + 50);

  // What is near enough to matter; the ground and water are always drawn.
  Batch batch;
  for (const VisualItem* item : loose_) {
    if (view.cockpit && item->player_body) continue;
    const bool always = item->role == VisualRole::Ground || item->role == VisualRole::Water;
    const float d = distance(item_position(*item), view.eye);
    if (!always && d > far_z + 20) continue;
    if (item->opacity < 1)
      batch.clear.push_back({d, item, nullptr});
    else
      (drawn_last(look_of(item->role)) ? batch.late : batch.opaque).push_back(item);
  }

  Mat4 light_vp;
  if (q.shadows) {
    const Vec3 focus = view.target;
    View light_view;
    light_view.eye = focus + kSun * 120;
    light_view.target = focus;
    light_view.up = {0, 0, 1};
    light_vp = orthographic(-70, 70, -70, 70, 1, 260) * view_matrix(light_view);
  }
  cull_still(batch, view_proj, view.eye, far_z, q.shadows ? &light_vp : nullptr, true);

  if (q.shadows) {
    ensure_shadow_map(q.shadow_size, q.shadow_filtered);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glViewport(0, 0, shadow_size_, shadow_size_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2, 4);
    glFrontFace(GL_CW);
    // Made on first use: a start without shadows compiles no program for them.
    if (!depth_.id()) depth_ = GlProgram(kDepthVertex, kDepthFragment);
    depth_.use();
    current_ = &depth_;
    glUniformMatrix4fv(depth_.uniform("uLightVP"), 1, GL_FALSE, light_vp.data());
    glUniformMatrix4fv(depth_.uniform("uModel"), 1, GL_FALSE, kIdentity.data());
    glBindVertexArray(still_mesh_.vao);
    // Every caster in the sun's box, seen or not: one out of sight may still shade what is in sight. What
    // the sun sees of a closed solid is its near side; the far side is left out.
    std::vector<const StillChunk*> casters;
    for (const StillChunk& c : chunks_)
      if (c.shadow_begin < c.shadow_end && !outside(light_vp, c.lo, c.hi)) casters.push_back(&c);
    glEnable(GL_CULL_FACE);
    for (const StillChunk* c : casters) draw_indices(c->first + c->closed, c->shadow_end - c->closed);
    glDisable(GL_CULL_FACE);
    for (const StillChunk* c : casters) draw_indices(c->first + c->shadow_begin, c->closed - c->shadow_begin);
    for (const VisualItem* item : batch.opaque) {
      if (!item->casts_shadow) continue;
      const Mesh& m = meshes_[static_cast<std::size_t>(item->mesh)];
      glUniformMatrix4fv(depth_.uniform("uModel"), 1, GL_FALSE, item->model.data());
      glBindVertexArray(m.vao);
      glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glFrontFace(GL_CCW);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  }

  glViewport(0, 0, width, height);
  glClearColor(kSky.x, kSky.y, kSky.z, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  pass(batch, view_proj, view.eye, far_z, q.shadows ? &light_vp : nullptr, time);
}

void SceneRenderer::draw_map(const SceneVisuals& visuals, const View& view, int x, int y, int w, int h,
                             int height, float time) {
  if (w <= 0 || h <= 0) return;
  sync(visuals);
  if (map_base_.stale) bake_map_base();
  const float reach =
      view.ortho_half * std::max(1.0f, static_cast<float>(w) / static_cast<float>(h)) * 1.5f + 15;
  const float aspect = static_cast<float>(w) / static_cast<float>(h);
  const Mat4 view_proj = view_projection(view, aspect, view.eye.y + 100);
  Batch grounds, movers;
  for (const VisualItem* item : loose_) {
    // The bus is the map's arrow; a ghost is nobody's way.
    if (item->player_body || item->role == VisualRole::Person || !item->on_map) continue;
    const bool always = item->role == VisualRole::Ground || item->role == VisualRole::Water;
    const Vec3 at = item_position(*item);
    if (!always && distance(at.ground(), view.target.ground()) > reach) continue;
    Batch& b = always ? grounds : movers;
    if (item->opacity < 1)
      b.clear.push_back({distance(at, view.eye), item, nullptr});
    else
      (drawn_last(look_of(item->role)) ? b.late : b.opaque).push_back(item);
  }
  const int gl_y = height - y - h;
  glViewport(x, gl_y, w, h);
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, gl_y, w, h);
  glClearColor(kSky.x, kSky.y, kSky.z, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // A ground that is not still lies under the city, as it did when all was drawn in one pass; what moves
  // goes over the still picture.
  pass(grounds, view_proj, view.eye, kNoFog, nullptr, time);
  draw_map_base(view_proj);
  glClear(GL_DEPTH_BUFFER_BIT);
  pass(movers, view_proj, view.eye, kNoFog, nullptr, time);
  glDisable(GL_SCISSOR_TEST);
}

void SceneRenderer::bake_map_base() {
  map_base_.stale = false;
  constexpr float inf = std::numeric_limits<float>::infinity();
  Vec3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
  auto grow = [&](Vec3 a, Vec3 b) {
    lo = {std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
    hi = {std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
  };
  for (const StillChunk& c : chunks_) grow(c.lo, c.hi);
  for (const StillPiece& p : pieces_)
    grow(p.center - Vec3{p.radius, p.radius, p.radius}, p.center + Vec3{p.radius, p.radius, p.radius});
  if (map_base_.texture) glDeleteTextures(1, &map_base_.texture);
  map_base_.texture = 0;
  if (!(lo.x <= hi.x)) return;  // nothing still
  lo = lo - Vec3{1, 1, 1}, hi = hi + Vec3{1, 1, 1};
  map_base_.lo = lo, map_base_.hi = hi;
  const float wx = hi.x - lo.x, wz = hi.z - lo.z;
  const float density = std::min(kMapTexelsPerMetre, kMapMaxTexels / std::max(wx, wz));
  const int tw = std::max(1, static_cast<int>(std::ceil(wx * density)));
  const int th = std::max(1, static_cast<int>(std::ceil(wz * density)));
  View v;
  v.eye = {(lo.x + hi.x) / 2, hi.y + 10, (lo.z + hi.z) / 2};
  v.target = {v.eye.x, lo.y, v.eye.z};
  v.up = {0, 0, 1};
  map_base_.view_proj = orthographic(-wx / 2, wx / 2, -wz / 2, wz / 2, 1, hi.y - lo.y + 20) * view_matrix(v);

  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  glGenTextures(1, &map_base_.texture);
  glBindTexture(GL_TEXTURE_2D, map_base_.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  GLuint fbo = 0, depth = 0;
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, tw, th);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, map_base_.texture, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  glViewport(0, 0, tw, th);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The road's paint is thinner than a texel (a centre line is 15 cm, a quarter to a half of one): drawn
  // once, it would fall between the texels' centres on some streets and not on others. So the opaque
  // city is drawn twice, shifted each way along the diagonal by just enough to make such a line a texel
  // wide, the higher surface winning where the two overlap; the rest grows by as much, and the gaps
  // between a crossing's stripes close. The see-through pieces go once, over both.
  const float spread = std::max(0.0f, (1 - kMapThinnestPaint * density) / 2) + 0.05f;
  auto shifted = [&](float texels) {
    return translation({texels * 2 / static_cast<float>(tw), texels * 2 / static_cast<float>(th), 0}) *
           map_base_.view_proj;
  };
  for (float texels : {spread, -spread}) {
    const Mat4 vp = shifted(texels);
    Batch batch;
    // No culling: from above, the lens's near plane may cut into a tall solid.
    cull_still(batch, vp, v.eye, inf, nullptr, false);
    if (texels > 0) batch.clear.clear();
    pass(batch, vp, v.eye, kNoFog, nullptr, 0);
  }
  glBindTexture(GL_TEXTURE_2D, map_base_.texture);
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &depth);

  const float y = 0;
  const std::array<Vec3, 4> corners{Vec3{lo.x, y, lo.z}, Vec3{hi.x, y, lo.z}, Vec3{lo.x, y, hi.z},
                                    Vec3{hi.x, y, hi.z}};
  glBindBuffer(GL_ARRAY_BUFFER, quad_mesh_.vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners.data(), GL_STATIC_DRAW);
}

void SceneRenderer::draw_map_base(const Mat4& view_proj) {
  if (!map_base_.texture) return;
  if (!map_quad_.id()) map_quad_ = GlProgram(kMapQuadVertex, kMapQuadFragment);
  map_quad_.use();
  current_ = &map_quad_;
  glUniformMatrix4fv(map_quad_.uniform("uViewProj"), 1, GL_FALSE, view_proj.data());
  glUniformMatrix4fv(map_quad_.uniform("uBakeVP"), 1, GL_FALSE, map_base_.view_proj.data());
  glUniform1i(map_quad_.uniform("uPicture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, map_base_.texture);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(quad_mesh_.vao);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

GlProgram& SceneRenderer::use(Look look, bool shadows) {
  const std::size_t k = static_cast<std::size_t>(look) * 2 + (shadows ? 1 : 0);
  if (!lit_[k]) {
    const std::string head = "#version 330 core\n#define LOOK " + std::to_string(static_cast<int>(look)) +
                             "\n#define SHADOWS " + (shadows ? "1" : "0") + "\n";
    lit_[k] = std::make_unique<GlProgram>((head + kLitVertex).c_str(), (head + kLitFragment).c_str());
    lit_pass_[k] = -1;
  }
  GlProgram& p = *lit_[k];
  if (current_ != &p) p.use(), current_ = &p;
  if (lit_pass_[k] != pass_id_) {
    lit_pass_[k] = pass_id_;
    glUniformMatrix4fv(p.uniform("uViewProj"), 1, GL_FALSE, pass_.view_proj.data());
    glUniformMatrix4fv(p.uniform("uLightVP"), 1, GL_FALSE, pass_.light_vp.data());
    glUniform3f(p.uniform("uEye"), pass_.eye.x, pass_.eye.y, pass_.eye.z);
    glUniform3f(p.uniform("uSun"), kSun.x, kSun.y, kSun.z);
    glUniform3f(p.uniform("uSky"), kSky.x, kSky.y, kSky.z);
    glUniform1f(p.uniform("uFogFar"), pass_.fog_far);
    glUniform1f(p.uniform("uTime"), pass_.time);
    // A view without fog (the minimap) shows the ground beyond the city as it is.
    const bool haze = pass_.fog_far < kNoFog && city_lo_.x <= city_hi_.x;
    const float wide = 1e9f;
    glUniform4f(p.uniform("uCity"), haze ? city_lo_.x : -wide, haze ? city_lo_.z : -wide,
                haze ? city_hi_.x : wide, haze ? city_hi_.z : wide);
    glUniform1f(p.uniform("uCityHaze"), kHazeBeyondCity);
    glUniform1i(p.uniform("uShadowMap"), 1);
  }
  return p;
}

void SceneRenderer::pass(Batch& batch, const Mat4& view_proj, Vec3 eye, float fog_far, const Mat4* light_vp,
                         float time) {
  std::sort(batch.clear.begin(), batch.clear.end(),
            [](const Batch::Clear& a, const Batch::Clear& b) { return a.distance > b.distance; });
  ++pass_id_;
  pass_ = {view_proj, light_vp ? *light_vp : Mat4{}, eye, fog_far, time};
  const bool shadows = light_vp != nullptr;
  current_ = nullptr;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CW);  // the view mirrors z, so a face turned counter-clockwise to the eye shows clockwise
  glDisable(GL_BLEND);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? shadow_tex_ : 0);
  glActiveTexture(GL_TEXTURE0);

  auto draw_range = [&](Look look, bool shadowed, float opacity, std::uint32_t first, std::uint32_t count) {
    if (count == 0) return;
    GlProgram& p = use(look, shadowed);
    glUniformMatrix4fv(p.uniform("uModel"), 1, GL_FALSE, kIdentity.data());
    glUniform1f(p.uniform("uOpacity"), opacity);
    glBindVertexArray(still_mesh_.vao);
    draw_indices(first, count);
  };
  // Outside the sun's box nothing is in shadow: the program without the shadow map draws it the same.
  auto draw_chunk = [&](const ChunkDraw& d, std::uint32_t from, std::uint32_t to) {
    draw_range(d.chunk->look, shadows && d.shadows, 1, d.chunk->first + from, to - from);
  };
  auto draw_item = [&](const VisualItem& item) {
    GlProgram& p = use(look_of(item.role), shadows);
    const Mesh& m = meshes_[static_cast<std::size_t>(item.mesh)];
    glUniformMatrix4fv(p.uniform("uModel"), 1, GL_FALSE, item.model.data());
    glUniform1f(p.uniform("uOpacity"), item.opacity);
    glBindVertexArray(m.vao);
    glVertexAttrib3f(1, item.color.x, item.color.y, item.color.z);  // the meshes' own colour array is off
    glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
  };
  // Closed solids seen from outside show only their near sides: the far ones are culled, which halves
  // what the rasteriser covers.
  glEnable(GL_CULL_FACE);
  for (const ChunkDraw& d : batch.chunks)
    if (d.cull) draw_chunk(d, d.chunk->closed, d.chunk->count);
  glDisable(GL_CULL_FACE);
  for (const ChunkDraw& d : batch.chunks) draw_chunk(d, 0, d.cull ? d.chunk->closed : d.chunk->count);
  for (const VisualItem* item : batch.opaque) draw_item(*item);
  // The ground and water cover most of the picture: drawn after what stands on them, only what shows of
  // them is shaded. LESS keeps what was drawn over them before winning where the depths tie.
  glDepthFunc(GL_LESS);
  for (const ChunkDraw& d : batch.late_chunks) draw_chunk(d, 0, d.chunk->count);
  for (const VisualItem* item : batch.late) draw_item(*item);
  glDepthFunc(GL_LEQUAL);

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (std::size_t i = 0; i < batch.clear.size();) {
    const Batch::Clear& c = batch.clear[i++];
    if (c.item) {
      draw_item(*c.item);
      continue;
    }
    // Neighbouring pieces of one look next to each other in the buffer go in one call (the route's band:
    // one colour, so their order among themselves does not show).
    std::uint32_t first = c.piece->first, end = first + c.piece->count;
    for (; i < batch.clear.size(); ++i) {
      const StillPiece* n = batch.clear[i].piece;
      if (!n || n->look != c.piece->look || n->opacity != c.piece->opacity) break;
      if (n->first == end)
        end += n->count;
      else if (n->first + n->count == first)
        first = n->first;
      else
        break;
    }
    draw_range(c.piece->look, shadows, c.piece->opacity, first, end - first);
  }
  glDepthMask(GL_TRUE);
  glFrontFace(GL_CCW);
  glBindVertexArray(0);
}

}  // namespace bl::render
