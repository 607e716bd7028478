#pragma once
// The OpenGL API that the renderer and the interface drawing use: desktop OpenGL 3.3 core through libepoxy,
// or OpenGL ES 3.0 (WebGL 2) in the browser. Both sides compile the same shader sources behind the version
// line of kShaderHeader.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#define MALLCART_GL_ES 1
#else
#include <epoxy/gl.h>
#define MALLCART_GL_ES 0
#endif

namespace engine::gl_api {

#ifdef __EMSCRIPTEN__
// ES has no default precision for floats in fragment shaders nor for shadow samplers anywhere.
inline constexpr const char* kShaderHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
inline constexpr const char* kShaderVersion = "#version 300 es";
#else
inline constexpr const char* kShaderHeader = "#version 330 core\n";
inline constexpr const char* kShaderVersion = "#version 330 core";
#endif

// The context's OpenGL version, major * 10 + minor (33 for 3.3), and what the renderer needs of it.
inline int context_version() {
#ifdef __EMSCRIPTEN__
  return 30;  // a WebGL 2 context is OpenGL ES 3.0
#else
  return epoxy_gl_version();
#endif
}
#ifdef __EMSCRIPTEN__
inline constexpr int kNeededVersion = 30;
inline constexpr const char* kApiName = "OpenGL ES";
#else
inline constexpr int kNeededVersion = 33;
inline constexpr const char* kApiName = "OpenGL";
#endif

}  // namespace engine::gl_api
