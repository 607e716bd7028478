#pragma once
// 16-bit PCM WAV files: the only sound format the game ships (every clip is generated at build time).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/error.h"

namespace engine {

// Interleaved signed 16-bit samples.
struct PcmClip {
  int sample_rate = 22050;  // Hz [Limit: >= 1]
  int channels = 1;         // [Limit: 1 or 2]
  std::vector<std::int16_t> samples;

  std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  double duration_seconds() const {
    return sample_rate > 0 ? static_cast<double>(frames()) / sample_rate : 0.0;
  }
};

// RIFF/WAVE bytes with a 44-byte canonical header.
std::vector<std::uint8_t> encode_wav(const PcmClip& clip);

// The clip, or an error whose file is `source` (what names the bytes, usually the file path) and whose place
// is the offending chunk's or field's byte offset ("byte 36").
Result<PcmClip> decode_wav(const std::vector<std::uint8_t>& bytes, const std::string& source);
Result<PcmClip> read_wav_file(const std::string& path);

// Writes atomically enough for a build step: a temporary file renamed over the target. A failure names the
// file it is about (the temporary one or the target).
Status write_wav_file(const std::string& path, const PcmClip& clip);

}  // namespace engine
