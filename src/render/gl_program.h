#pragma once
// A linked GL shader program with its uniforms looked up by name. Needs a current GL 3.3 core context,
// or an OpenGL ES 3.0 one in the browser (WebGL 2): the shaders are written once, for GL 3.3 core.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
// OpenGL ES has only the plural form.
inline void glDrawBuffer(GLenum buffer) {
  glDrawBuffers(1, &buffer);
}
#else
#include <epoxy/gl.h>
#endif

#include <string>
#include <unordered_map>

namespace bl::render {

class GlProgram {
 public:
  GlProgram() = default;
  // Throws std::runtime_error with the driver's log when a stage does not compile or link.
  GlProgram(const char* vertex_source, const char* fragment_source);
  ~GlProgram();
  GlProgram(GlProgram&& o) noexcept : id_(o.id_), uniforms_(std::move(o.uniforms_)) { o.id_ = 0; }
  GlProgram& operator=(GlProgram&& o) noexcept;
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  void use() const { glUseProgram(id_); }
  GLint uniform(const char* name);
  GLuint id() const { return id_; }

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace bl::render
