// Build step: writes every synthesised sound as OUTDIR/<name>.wav.
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/audio/wav.h"
#include "game/core/game_sounds.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mallcart_synth OUTDIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code ec;
  // An existing directory is not an error here, and a failure arrives in ec instead of as an
  // exception.
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "mallcart_synth: %s: %s\n", out.string().c_str(), ec.message().c_str());
    return 1;
  }
  // Stops at the first sound that cannot be written; files already written stay, and the exit code
  // of 1 tells the build that the set is incomplete.
  for (const game::GameSound& sound : game::sound_catalogue()) {
    const std::string path = (out / (sound.name + ".wav")).string();
    const engine::Status written = engine::write_wav_file(path, game::synthesize_sound(sound.name));
    if (!written) {
      std::fprintf(stderr, "mallcart_synth: %s\n", written.error().text().c_str());
      return 1;
    }
  }
  return 0;
}
