// Builds without the desktop front-end can only run headless.
#include <iostream>

#include "app/window_runner.h"

namespace app {
int run_window(GameRuntime&) {
  std::cerr << "mallcart: this build has no window; run with --headless\n";
  return 2;
}
}  // namespace app
