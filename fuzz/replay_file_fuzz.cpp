// Any bytes given as a replay file must either load or give one error line naming the file; a replay that
// loads writes back to bytes that load again as the same replay.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/replay_file.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = (fuzz::work_dir("mallcart-replay-fuzz") / "play.mcreplay").string();
  fuzz::write_file(path, data, size);

  auto replay = app::replay::read_file(path);
  if (!replay) {
    const engine::Error& e = replay.error();
    if (e.file != path || e.message.empty() || e.text().find('\n') != std::string::npos) __builtin_trap();
    return 0;
  }
  // Compared as bytes: a NaN read from the file is kept bit for bit but never equals itself.
  const std::string bytes = app::replay::encode(*replay);
  auto again = app::replay::decode(bytes);
  if (!again || app::replay::encode(*again) != bytes) __builtin_trap();
  return 0;
}
