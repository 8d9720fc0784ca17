#include "render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bl::render {

namespace {

constexpr int kShadowSize = 2048;
constexpr Vec3 kSky{0.62f, 0.77f, 0.92f};
const Vec3 kSun = Vec3{-0.45f, 1.0f, -0.35f}.normalized();

const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightVP;
out vec3 vWorld;
out vec4 vLight;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vLight = uLightVP * w;
  gl_Position = uViewProj * w;
}
)";

const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec4 vLight;
uniform vec3 uColor;
uniform float uOpacity;
uniform vec3 uEye;
uniform vec3 uSun;
uniform vec3 uSky;
uniform float uFogFar;
uniform int uRole;
uniform int uShadows;
uniform float uTime;
uniform sampler2DShadow uShadowMap;
out vec4 frag;
void main() {
  vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
  if (dot(n, uEye - vWorld) < 0.0) n = -n;
  vec3 col = uColor;
  if (uRole == 1) {
    vec2 g = abs(fract(vWorld.xz / 5.0 + 0.5) - 0.5) * 5.0;
    float line = min(g.x, g.y);
    float aa = max(fwidth(line), 0.001);
    col *= mix(0.84, 1.0, smoothstep(0.05, 0.05 + aa * 1.5, line));
  } else if (uRole == 2) {
    float w = sin(vWorld.x * 0.7 + uTime * 1.3) * sin(vWorld.z * 0.5 + uTime * 0.9);
    col += vec3(0.04, 0.06, 0.08) * w;
  }
  float light = 1.0;
  if (uRole != 3) {
    float sh = 1.0;
    if (uShadows == 1) {
      vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
      if (p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0)
        sh = texture(uShadowMap, vec3(p.xy, p.z - 0.002));
    }
    float diff = max(dot(n, uSun), 0.0);
    float hemi = 0.5 + 0.5 * n.y;
    light = 0.36 + 0.2 * hemi + 0.58 * diff * mix(0.35, 1.0, sh);
  }
  col *= light;
  float fog = smoothstep(uFogFar * 0.5, uFogFar, length(uEye - vWorld));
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

Vec3 item_position(const VisualItem& item) {
  return {item.model.at(0, 3), item.model.at(1, 3), item.model.at(2, 3)};
}

int role_code(VisualRole r) {
  switch (r) {
    case VisualRole::Ground: return 1;
    case VisualRole::Water: return 2;
    case VisualRole::Route: return 3;  // unlit: a hint, not a thing
    default: return 0;
  }
}

}  // namespace

QualitySettings quality_settings(int level) {
  switch (std::clamp(level, 0, 3)) {
    case 0: return {0, 140, false};
    case 1: return {2, 220, false};
    case 2: return {4, 320, false};
    default: return {4, 450, true};
  }
}

SceneRenderer::SceneRenderer() : lit_(kLitVertex, kLitFragment), depth_(kDepthVertex, kDepthFragment) {
  for (std::size_t k = 0; k < meshes_.size(); ++k) {
    std::vector<Vec3> v = make_mesh(static_cast<MeshKind>(k));
    Mesh& m = meshes_[k];
    m.count = static_cast<int>(v.size());
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vec3)), v.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
  }
  glBindVertexArray(0);
}

SceneRenderer::~SceneRenderer() {
  for (Mesh& m : meshes_) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteVertexArrays(1, &m.vao);
  }
  if (shadow_tex_) glDeleteTextures(1, &shadow_tex_);
  if (shadow_fbo_) glDeleteFramebuffers(1, &shadow_fbo_);
}

void SceneRenderer::ensure_shadow_map() {
  if (shadow_fbo_) return;
  glGenTextures(1, &shadow_tex_);
  glBindTexture(GL_TEXTURE_2D, shadow_tex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadow_fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex_, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
}

void SceneRenderer::draw(const SceneVisuals& visuals, const View& view, int width, int height,
                         const QualitySettings& q, float time) {
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  const float far_z = q.draw_distance;

  // What is near enough to matter; the ground and water are always drawn.
  std::vector<const VisualItem*> opaque, clear;
  for (const VisualItem& item : visuals.items) {
    if (view.cockpit && item.player_body) continue;
    const bool always = item.role == VisualRole::Ground || item.role == VisualRole::Water;
    if (!always && distance(item_position(item), view.eye) > far_z + 20) continue;
    (item.opacity < 1 ? clear : opaque).push_back(&item);
  }

  Mat4 light_vp;
  if (q.shadows) {
    ensure_shadow_map();
    const Vec3 focus = view.target;
    View light_view;
    light_view.eye = focus + kSun * 120;
    light_view.target = focus;
    light_view.up = {0, 0, 1};
    light_vp = orthographic(-70, 70, -70, 70, 1, 260) * view_matrix(light_view);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2, 4);
    depth_.use();
    glUniformMatrix4fv(depth_.uniform("uLightVP"), 1, GL_FALSE, light_vp.data());
    for (const VisualItem* item : opaque) {
      if (!item->casts_shadow) continue;
      const Mesh& m = meshes_[static_cast<std::size_t>(item->mesh)];
      glUniformMatrix4fv(depth_.uniform("uModel"), 1, GL_FALSE, item->model.data());
      glBindVertexArray(m.vao);
      glDrawArrays(GL_TRIANGLES, 0, m.count);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  }

  glViewport(0, 0, width, height);
  glClearColor(kSky.x, kSky.y, kSky.z, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
  pass(opaque, clear, view_projection(view, aspect, far_z + 50), view.eye, far_z, q.shadows ? &light_vp : nullptr, time);
}

void SceneRenderer::draw_map(const SceneVisuals& visuals, const View& view, int x, int y, int w, int h, int height,
                             float time) {
  if (w <= 0 || h <= 0) return;
  const float reach = view.ortho_half * std::max(1.0f, static_cast<float>(w) / static_cast<float>(h)) * 1.5f + 15;
  std::vector<const VisualItem*> opaque, clear;
  for (const VisualItem& item : visuals.items) {
    if (item.player_body || item.role == VisualRole::Person) continue;  // the bus is the map's arrow
    const bool always = item.role == VisualRole::Ground || item.role == VisualRole::Water;
    const Vec3 at = item_position(item);
    if (!always && std::hypot(at.x - view.target.x, at.z - view.target.z) > reach) continue;
    (item.opacity < 1 ? clear : opaque).push_back(&item);
  }
  const int gl_y = height - y - h;
  glViewport(x, gl_y, w, h);
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, gl_y, w, h);
  glClearColor(kSky.x, kSky.y, kSky.z, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const float aspect = static_cast<float>(w) / static_cast<float>(h);
  pass(opaque, clear, view_projection(view, aspect, view.eye.y + 100), view.eye, 1e6f, nullptr, time);
  glDisable(GL_SCISSOR_TEST);
}

void SceneRenderer::pass(std::vector<const VisualItem*>& opaque, std::vector<const VisualItem*>& clear,
                         const Mat4& view_proj, Vec3 eye, float fog_far, const Mat4* light_vp, float time) {
  std::sort(clear.begin(), clear.end(), [&](const VisualItem* a, const VisualItem* b) {
    return distance(item_position(*a), eye) > distance(item_position(*b), eye);
  });
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  const Mat4 no_light;
  lit_.use();
  glUniformMatrix4fv(lit_.uniform("uViewProj"), 1, GL_FALSE, view_proj.data());
  glUniformMatrix4fv(lit_.uniform("uLightVP"), 1, GL_FALSE, (light_vp ? *light_vp : no_light).data());
  glUniform3f(lit_.uniform("uEye"), eye.x, eye.y, eye.z);
  glUniform3f(lit_.uniform("uSun"), kSun.x, kSun.y, kSun.z);
  glUniform3f(lit_.uniform("uSky"), kSky.x, kSky.y, kSky.z);
  glUniform1f(lit_.uniform("uFogFar"), fog_far);
  glUniform1f(lit_.uniform("uTime"), time);
  glUniform1i(lit_.uniform("uShadows"), light_vp ? 1 : 0);
  glUniform1i(lit_.uniform("uShadowMap"), 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, light_vp ? shadow_tex_ : 0);
  glActiveTexture(GL_TEXTURE0);

  auto draw_item = [&](const VisualItem& item) {
    const Mesh& m = meshes_[static_cast<std::size_t>(item.mesh)];
    glUniformMatrix4fv(lit_.uniform("uModel"), 1, GL_FALSE, item.model.data());
    glUniform3f(lit_.uniform("uColor"), item.color.x, item.color.y, item.color.z);
    glUniform1f(lit_.uniform("uOpacity"), item.opacity);
    glUniform1i(lit_.uniform("uRole"), role_code(item.role));
    glBindVertexArray(m.vao);
    glDrawArrays(GL_TRIANGLES, 0, m.count);
  };
  for (const VisualItem* item : opaque) draw_item(*item);

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const VisualItem* item : clear) draw_item(*item);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

}  // namespace bl::render
