/*
 * Checks WAV encoding and decoding in memory, then through files on disk. Most tests start from a
 * clip made by ramp and its encoded bytes, and the decoder tests change those bytes at fixed
 * header offsets to see what is accepted or refused. Errors are compared by their text, because
 * they have to name the source and, for bad content, the byte where decoding gave up.
 */
#include "engine/audio/wav.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

// Builds interleaved samples that rise by 37 from -20000, so no two are equal in the clips used
// here and a swapped channel, lost sample or wrong byte order would show in a comparison.
PcmClip ramp(int frames, int channels) {
  PcmClip clip;
  clip.sample_rate = 8000;
  clip.channels = channels;
  for (int i = 0; i < frames * channels; ++i) clip.samples.push_back(static_cast<std::int16_t>(i * 37 - 20000));
  return clip;
}

TEST(Wav, EncodedClipHasCanonicalHeaderAndDecodesToTheSameSamples) {
  const PcmClip clip = ramp(100, 2);
  const std::vector<std::uint8_t> bytes = encode_wav(clip);
  // A 44-byte header, then 100 frames * 2 channels * 2 bytes = 400 bytes of samples.
  ASSERT_EQ(bytes.size(), 44u + 400u);
  EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + 36, "data", 4), 0);
  EXPECT_EQ(bytes[22], 2);    // channels
  EXPECT_EQ(bytes[34], 16);   // bits per sample
  EXPECT_EQ(bytes[32], 4);    // block align

  const Result<PcmClip> back = decode_wav(bytes, "ramp.wav");
  ASSERT_TRUE(back.ok()) << back.error().text();
  EXPECT_EQ(back->sample_rate, 8000);
  EXPECT_EQ(back->channels, 2);
  EXPECT_EQ(back->samples, clip.samples);
  EXPECT_DOUBLE_EQ(back->duration_seconds(), 100.0 / 8000.0);
}

TEST(Wav, DecoderSkipsUnknownChunksWithOddPadding) {
  std::vector<std::uint8_t> bytes = encode_wav(ramp(10, 1));
  // Insert a 3-byte "LIST" chunk (padded to 4) between fmt and data.
  const std::vector<std::uint8_t> extra{'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // Byte 36 is where the data chunk begins. The inserted chunk gives its size as 3 but takes up 4
  // bytes, so a decoder that ignored the padding would look for the next chunk one byte too early.
  bytes.insert(bytes.begin() + 36, extra.begin(), extra.end());
  const Result<PcmClip> r = decode_wav(bytes, "list.wav");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->samples.size(), 10u);
}

TEST(Wav, BrokenFilesAreRejectedWithTheSourceAndPlaceNamed) {
  const std::vector<std::uint8_t> good = encode_wav(ramp(10, 1));
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* expected;
  };
  auto patched = [&](std::size_t at, std::uint8_t value) {
    auto b = good;
    b[at] = value;
    return b;
  };
  // The clip holds 10 mono frames, 20 bytes of data. Cutting 4 bytes leaves 16 where the chunk at
  // byte 36 still claims 20, and a size of 19 does not divide into 2-byte frames. The last case
  // keeps just the 36 bytes ahead of the data chunk.
  const std::vector<Case> cases{
      {"empty", {}, "not a RIFF/WAVE file"},
      {"not riff", patched(0, 'X'), "not a RIFF/WAVE file"},
      {"truncated data", std::vector<std::uint8_t>(good.begin(), good.end() - 4), "byte 36: chunk runs past"},
      {"float format", patched(20, 3), "is not integer PCM"},
      {"8-bit", patched(34, 8), "8-bit samples"},
      {"five channels", patched(22, 5), "5 channels"},
      {"odd data size", patched(40, 19), "whole number of frames"},
      {"no data chunk", std::vector<std::uint8_t>(good.begin(), good.begin() + 36), "no data chunk"},
  };
  for (const Case& c : cases) {
    const Result<PcmClip> r = decode_wav(c.bytes, "assets/sounds/x.wav");
    ASSERT_FALSE(r.ok()) << c.what;
    const std::string text = r.error().text();
    EXPECT_EQ(r.error().file, "assets/sounds/x.wav") << c.what;
    // rfind with position 0 matches only at the start, so these two checks test for a prefix.
    EXPECT_EQ(r.error().place.rfind("byte ", 0), 0u) << c.what << ": " << text;
    EXPECT_EQ(text.rfind("assets/sounds/x.wav: byte ", 0), 0u) << c.what << ": " << text;
    EXPECT_NE(text.find(c.expected), std::string::npos) << c.what << ": " << text;
  }
}

TEST(Wav, WriteThenReadFileRoundTripsAndMissingFileIsNamed) {
  const testsupport::ScratchDir scratch("wav");
  ASSERT_FALSE(scratch.path().empty());
  const auto& dir = scratch.path();
  const std::string path = (dir / "clip.wav").string();
  const PcmClip clip = ramp(50, 1);
  const Status written = write_wav_file(path, clip);
  ASSERT_TRUE(written.ok()) << written.error().text();
  const Result<PcmClip> r = read_wav_file(path);
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->samples, clip.samples);
  // The writer works on path + ".tmp" first, as the last error text below shows, and must not
  // leave that file behind once it succeeds.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  const std::string absent = (dir / "absent.wav").string();
  const Result<PcmClip> missing = read_wav_file(absent);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text(), absent + ": cannot open");

  const std::string unwritable = (dir / "no-such-folder" / "clip.wav").string();
  const Status refused = write_wav_file(unwritable, clip);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(), unwritable + ".tmp: cannot open for writing");
}

}  // namespace
}  // namespace engine
