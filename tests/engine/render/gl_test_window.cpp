/*
 * Brings up SDL video, a window and its GL context in that order and takes them down in reverse.
 * The members are set only once all three exist, so a failing open() undoes its own steps.
 */
#include "gl_test_window.h"

#include <SDL.h>

namespace engine::testing {

GlTestWindow::~GlTestWindow() { close(); }

Status GlTestWindow::open(glm::ivec2 size) {
  auto fail = [](const char* what) { return Status(Error{"", what, SDL_GetError()}); };
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail("SDL video");
  // SDL reads these attributes when it creates the window and context, so they must be set first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  auto* window = SDL_CreateWindow("render test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, size.x, size.y,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (!window) {
    // The error text is taken before the teardown, whose own SDL calls could replace it.
    Status failed = fail("SDL window");
    SDL_Quit();
    return failed;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    Status failed = fail("GL context");
    SDL_DestroyWindow(window);
    SDL_Quit();
    return failed;
  }
  SDL_GL_SetSwapInterval(0);
  window_ = window;
  context_ = context;
  size_ = size;
  return Ok{};
}

void GlTestWindow::swap() {
  if (window_) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

void GlTestWindow::close() {
  // A null window_ makes a second close(), or the destructor after one, do nothing.
  if (!window_) return;
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  SDL_Quit();
  window_ = context_ = nullptr;
}

}  // namespace engine::testing
