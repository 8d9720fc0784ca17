/*
 * Compiles a vertex and a fragment shader, links them and remembers uniform locations by name. A
 * stage that does not compile or link throws with the driver's log, after the GL objects made so
 * far are deleted. One object owns each program and a move hands it over; id 0 means none.
 */
#include "render/gl_program.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace bl::render {

namespace {

// GLSL ES 3.0 is GLSL 3.30 with another first line and no default precision for floats and shadow
// samplers; the sources say "#version 330 core".
std::string for_this_gl(const char* source) {
  std::string s = source;
#ifdef __EMSCRIPTEN__
  const std::string desktop = "#version 330 core";
  // Matches only at the very start: a source with a blank line or comment before its version line
  // passes unchanged.
  if (s.rfind(desktop, 0) == 0)
    s.replace(0, desktop.size(), "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;");
#endif
  return s;
}

GLuint compile(GLenum stage, const char* text) {
  const std::string adapted = for_this_gl(text);
  const char* source = adapted.c_str();
  GLuint s = glCreateShader(stage);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed byte, so an absent log still reads as an empty string.
    std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
    glGetShaderInfoLog(s, len, nullptr, log.data());
    glDeleteShader(s);
    throw std::runtime_error(std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                             " shader does not compile: " + log.data());
  }
  return s;
}

}  // namespace

GlProgram::GlProgram(const char* vs, const char* fs) {
  GLuint v = compile(GL_VERTEX_SHADER, vs);
  GLuint f = 0;
  try {
    f = compile(GL_FRAGMENT_SHADER, fs);
  } catch (...) {
    glDeleteShader(v);
    throw;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, v);
  glAttachShader(id_, f);
  // Locations bound by name take effect at the link, so this must come before it.
  glBindAttribLocation(id_, 0, "aPos");
  glBindAttribLocation(id_, 1, "aUv");
  glLinkProgram(id_);
  // Attached shaders live on until the program goes, so they can be released now whether or not
  // the link worked.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    // A constructor that throws gets no destructor call, so the program is deleted here.
    glDeleteProgram(id_);
    id_ = 0;
    throw std::runtime_error(std::string("shader program does not link: ") + log);
  }
}

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

GlProgram& GlProgram::operator=(GlProgram&& o) noexcept {
  if (this != &o) {
    if (id_) glDeleteProgram(id_);
    id_ = o.id_;
    uniforms_ = std::move(o.uniforms_);
    o.id_ = 0;
  }
  return *this;
}

GLint GlProgram::uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  // An unknown name gives -1, which is remembered too; GL ignores a uniform set at -1.
  GLint loc = glGetUniformLocation(id_, name);
  uniforms_.emplace(name, loc);
  return loc;
}

}  // namespace bl::render
