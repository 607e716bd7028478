/*
 * Turns short recipe strings into images and checks the pixels by sampling, so the tests hold at
 * whatever size the generator picks. Recipes that must fail are checked through the error they
 * return, and the same strings go through the static validity check, which has to agree. The last
 * test writes an image to a scratch directory and reads it back. Results are asserted to hold a
 * value before they are dereferenced, because a failed one carries only an error.
 */
#include "engine/render/image.h"
#include "engine/render/texture_generator.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

namespace engine {
namespace {

// Packs red, green and blue into one integer key, so (1, 2, 3) becomes 0x010203 and the set drops
// repeats. Alpha is left out: pixels differing only in alpha count as one colour.
std::set<std::uint32_t> distinct_colours(const Image& img) {
  std::set<std::uint32_t> out;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const glm::u8vec4 c = img.at(x, y);
      out.insert(std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b);
    }
  return out;
}

// The channels are promoted to int before adding, so a sum up to 765 does not wrap; the division
// rounds down.
int brightness(glm::u8vec4 c) { return (c.r + c.g + c.b) / 3; }

TEST(TextureGenerator, DrawsEachPatternWithLightAndDarkParts) {
  TextureGenerator gen;
  for (const char* recipe : {"checker", "checker:2", "tiles", "tiles:8", "stripes:3", "hazard", "frame:10", "noise",
                           "sign:PARKING"}) {
    const auto img = gen.generate(recipe);
    ASSERT_TRUE(img) << img.error().text();
    EXPECT_GT(img->width, 0);
    EXPECT_GE(distinct_colours(*img).size(), 2u) << recipe;
  }
  const auto solid = gen.generate("solid");
  ASSERT_TRUE(solid);
  EXPECT_EQ(distinct_colours(*solid).size(), 1u);
  // Compared with alpha included, which the colour count above ignores.
  EXPECT_EQ(solid->at(0, 0), glm::u8vec4(255, 255, 255, 255));
}

TEST(TextureGenerator, PatternParametersSetTheRepeatCount) {
  TextureGenerator gen;
  const auto stripes = gen.generate("stripes:2");
  ASSERT_TRUE(stripes);
  // Two light stripes across u: light, dark, light, dark in quarters.
  const int q = stripes->width / 4, y = stripes->height / 2;
  // Half a quarter further in lands mid-stripe, clear of the edges: at a width of 256 the samples
  // are x = 32, 96, 160 and 224.
  EXPECT_GT(brightness(stripes->at(q / 2, y)), 200);
  EXPECT_LT(brightness(stripes->at(q + q / 2, y)), 80);
  EXPECT_GT(brightness(stripes->at(2 * q + q / 2, y)), 200);
  EXPECT_LT(brightness(stripes->at(3 * q + q / 2, y)), 80);
  const auto checker = gen.generate("checker:2");
  ASSERT_TRUE(checker);
  const int h = checker->width / 2;
  // With two cells each way, diagonal neighbours match and side neighbours differ. Both
  // coordinates come from the width, so the image must be taller than three quarters of it.
  EXPECT_EQ(checker->at(h / 2, h / 2), checker->at(h + h / 2, h + h / 2));
  EXPECT_NE(checker->at(h / 2, h / 2), checker->at(h + h / 2, h / 2));
}

TEST(TextureGenerator, SignTextIsLightInTheMiddleOnADarkPlate) {
  TextureGenerator gen;
  const auto sign = gen.generate("sign:EXIT");
  ASSERT_TRUE(sign) << sign.error().text();
  EXPECT_EQ(sign->width, 4 * sign->height);
  int light_middle = 0, light_left_quarter = 0;
  // Only the middle half of the rows is scanned, which keeps the top and bottom edges out of the
  // counts.
  for (int y = sign->height / 4; y < sign->height * 3 / 4; ++y) {
    for (int x = 0; x < sign->width; ++x) {
      if (brightness(sign->at(x, y)) < 200) continue;
      // At a width of 512 this takes x from 193 to 319, and the next line takes 11 to 63.
      if (x > sign->width * 3 / 8 && x < sign->width * 5 / 8) ++light_middle;
      if (x > 10 && x < sign->width / 8) ++light_left_quarter;  // past the border, before short text starts
    }
  }
  EXPECT_GT(light_middle, 500);
  EXPECT_EQ(light_left_quarter, 0);
  // A long text is shrunk to fit inside the border instead of running off the plate.
  const auto long_sign = gen.generate("sign:FOOD COURT AND CINEMA LEVEL 2");
  ASSERT_TRUE(long_sign);
  for (int y = 20; y < long_sign->height - 20; ++y) {
    // Column 8 and its mirror image, width - 9, must stay dark in each row checked.
    EXPECT_LT(brightness(long_sign->at(8, y)), 100);
    EXPECT_LT(brightness(long_sign->at(long_sign->width - 9, y)), 100);
  }
}

TEST(TextureGenerator, RejectsBadSpecsNamingThem) {
  TextureGenerator gen;
  // Each case pairs a recipe with a fragment its message must contain. The long sign has 49
  // characters, one over the limit.
  struct Bad {
    const char* recipe;
    const char* says;
  } cases[] = {
      {"marble", "unknown kind"}, {"tiles:0", "1 to 32"}, {"tiles:x", "whole number"}, {"tiles:4x", "whole number"},
      {"checker:65", "1 to 64"},  {"solid:3", "no parameter"}, {"sign:", "1 to 48"},  {"", "unknown kind"},
      {"sign:0123456789012345678901234567890123456789012345678", "1 to 48"},
  };
  for (const Bad& c : cases) {
    const auto generated = gen.generate(c.recipe);
    ASSERT_FALSE(generated) << c.recipe;
    const Error& error = generated.error();
    EXPECT_EQ(error.place, std::string("texture \"") + c.recipe + "\"") << error.text();
    EXPECT_NE(error.message.find(c.says), std::string::npos) << error.text();
    // Validating alone must give an error equal to the one from generating.
    const Status checked = TextureGenerator::valid_recipe(c.recipe);
    ASSERT_FALSE(checked);
    EXPECT_EQ(error, checked.error());
  }
}

TEST(TextureGenerator, MissingFontIsAnErrorNamingTheFile) {
  TextureGenerator gen("/nonexistent/font.ttf");
  const auto sign = gen.generate("sign:SHOP");
  ASSERT_FALSE(sign);
  EXPECT_EQ(sign.error().text(), "texture \"sign:SHOP\": /nonexistent/font.ttf: cannot read font file");
  EXPECT_TRUE(gen.generate("tiles")) << "patterns need no font";
  // Validation never opens the font.
  EXPECT_TRUE(TextureGenerator::valid_recipe("sign:SHOP"));
}

TEST(Png, RoundTripsAndReportsUnwritablePaths) {
  const testsupport::ScratchDir dir("png");
  ASSERT_FALSE(dir.path().empty());
  // Unequal sides expose swapped dimensions, and the odd pixel in the far corner exposes a wrong
  // row or column order.
  Image img(7, 3, {10, 20, 30, 255});
  img.set(6, 2, {200, 100, 50, 255});
  const std::string path = (dir / "small.png").string();
  const Status written = write_png(img, path);
  ASSERT_TRUE(written) << written.error().text();
  const auto back = read_png(path);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(back->width, 7);
  EXPECT_EQ(back->height, 3);
  EXPECT_EQ(back->rgba, img.rgba);

  // The "missing" directory is never created, so the file cannot be opened for writing.
  const Status unwritable = write_png(img, (dir / "missing" / "x.png").string());
  ASSERT_FALSE(unwritable);
  EXPECT_EQ(unwritable.error().file, (dir / "missing" / "x.png").string());
  const auto unreadable = read_png((dir / "none.png").string());
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().file, (dir / "none.png").string());
}

}  // namespace
}  // namespace engine
