// Any bytes given as a --script file must either load or give one error line naming the file, and a script
// that loads must run against a world without throwing, whatever its steps hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/input_script.h"
#include "engine/scene/world.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = (fuzz::work_dir("mallcart-script-fuzz") / "script.json").string();
  fuzz::write_file(path, data, size);

  auto script = app::InputScript::load(path);
  if (!script) {
    const std::string error = script.error().text();
    if (!error.starts_with(path + ": ") || error.find('\n') != std::string::npos) __builtin_trap();
    return 0;
  }

  engine::World world;
  world.create_object("Canvas");
  int presses = 0;
  auto press = [&presses](engine::World&, const std::string& target) {
    return ++presses % 2 == 0 && !target.empty();
  };
  // Frames and real time far enough apart that most steps come due and waits time out; the last call
  // reaches the largest frame and time a step can name.
  for (std::uint64_t frame = 1; frame <= 256 && !script->finished(); ++frame)
    script->apply(world, frame == 256 ? UINT64_MAX : frame, frame == 256 ? 1e308 : double(frame) * 1000.0,
                  press);
  return 0;
}
