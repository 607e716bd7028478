/*
 * Converts 16-bit PCM clips to RIFF/WAVE bytes and back, and moves those bytes to and from disk.
 * The file functions wrap encode_wav and decode_wav, which rest on matching put and get helpers
 * that work in little-endian order whatever the host's order is. Encoding writes the clip's fields
 * unchecked; decoding walks the chunks, checks each size before touching the body, and returns at
 * the first data chunk it accepts.
 */
#include "engine/audio/wav.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

// Shifting rather than copying memory fixes the byte order: 0x01020304 is appended as 04 03 02 01.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_tag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// Needs four readable bytes at `p`. Each byte is widened before its shift, because a byte of 0x80
// or more shifted by 24 as an int would reach the sign bit.
std::uint32_t get_u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t get_u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

Error fail(const std::string& source, std::size_t offset, const std::string& what) {
  return Error{source, "byte " + std::to_string(offset), what};
}

}  // namespace

std::vector<std::uint8_t> encode_wav(const PcmClip& clip) {
  const auto data_bytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
  const auto channels = static_cast<std::uint16_t>(clip.channels);
  const auto rate = static_cast<std::uint32_t>(clip.sample_rate);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data_bytes);
  put_tag(out, "RIFF");
  // This size counts what follows it: 4 bytes of "WAVE", 24 of fmt chunk and 8 of data header make
  // 36, plus the samples. Samples are two bytes each, so the data is even and needs no padding
  // byte.
  put_u32(out, 36 + data_bytes);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put_u32(out, 16);
  put_u16(out, 1);  // integer PCM
  put_u16(out, channels);
  put_u32(out, rate);
  // Bytes per second, then bytes per frame: 22050 Hz mono gives 44100 and 2.
  put_u32(out, rate * channels * 2);
  put_u16(out, static_cast<std::uint16_t>(channels * 2));
  put_u16(out, 16);
  put_tag(out, "data");
  put_u32(out, data_bytes);
  for (std::int16_t s : clip.samples) put_u16(out, static_cast<std::uint16_t>(s));
  return out;
}

Result<PcmClip> decode_wav(const std::vector<std::uint8_t>& bytes, const std::string& source) {
  // The length test comes first so that both comparisons stay inside the buffer. The size stored
  // in the RIFF header is not consulted; the buffer's own length is the limit.
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return fail(source, 0, "not a RIFF/WAVE file");

  PcmClip clip;
  bool have_fmt = false;
  std::size_t pos = 12;
  // A chunk header takes 8 bytes, so a shorter tail ends the walk. The condition also keeps the
  // subtraction in the size check below from wrapping.
  while (pos + 8 <= bytes.size()) {
    const std::uint8_t* chunk = bytes.data() + pos;
    const std::uint32_t size = get_u32(chunk + 4);
    const std::size_t body = pos + 8;
    if (size > bytes.size() - body) return fail(source, pos, "chunk runs past the end of the file");
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // The fields read below end at body + 16. A longer fmt chunk is accepted and its extra bytes
      // are skipped.
      if (size < 16) return fail(source, pos, "fmt chunk shorter than 16 bytes");
      const std::uint16_t format = get_u16(bytes.data() + body);
      const std::uint16_t channels = get_u16(bytes.data() + body + 2);
      const std::uint32_t rate = get_u32(bytes.data() + body + 4);
      const std::uint16_t bits = get_u16(bytes.data() + body + 14);
      if (format != 1) return fail(source, body, "format " + std::to_string(format) + " is not integer PCM");
      if (bits != 16) return fail(source, body + 14, std::to_string(bits) + "-bit samples (only 16-bit is read)");
      if (channels != 1 && channels != 2)
        return fail(source, body + 2, std::to_string(channels) + " channels (1 or 2 expected)");
      if (rate == 0 || rate > 384000) return fail(source, body + 4, "sample rate " + std::to_string(rate));
      clip.channels = channels;
      clip.sample_rate = static_cast<int>(rate);
      have_fmt = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // The channel count from fmt is needed to check the frame size: 6 bytes are three mono
      // frames but no whole number of stereo ones. A size of 0 passes and gives an empty clip.
      if (!have_fmt) return fail(source, pos, "data chunk before fmt chunk");
      const std::size_t frame_bytes = static_cast<std::size_t>(clip.channels) * 2;
      if (size % frame_bytes != 0) return fail(source, pos, "data size is not a whole number of frames");
      clip.samples.resize(size / 2);
      for (std::size_t i = 0; i < clip.samples.size(); ++i)
        clip.samples[i] = static_cast<std::int16_t>(get_u16(bytes.data() + body + 2 * i));
      return clip;
    }
    // Unknown chunks are skipped here too. A body of 5 bytes advances by 6, and if the last
    // padding byte is absent, `pos` lands past the end and the loop stops.
    pos = body + size + (size & 1u);  // chunks are padded to even sizes
  }
  return fail(source, pos, have_fmt ? "no data chunk" : "no fmt chunk");
}

Result<PcmClip> read_wav_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{path, "", "cannot open"};
  // The parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return decode_wav(bytes, path);
}

Status write_wav_file(const std::string& path, const PcmClip& clip) {
  const std::vector<std::uint8_t> bytes = encode_wav(clip);
  // The temporary file sits beside the target, so the rename stays in one directory, and a failure
  // before it leaves the target as it was.
  const std::string tmp = path + ".tmp";
  {
    // The enclosing block closes the stream before the file is renamed.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return Error{tmp, "", "cannot open for writing"};
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return Error{tmp, "", "write failed"};
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) return Error{path, "", "cannot replace with " + tmp};
  return Ok{};
}

}  // namespace engine
