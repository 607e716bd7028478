/*
 * Answers questions about the device from its system description, looking at the first 16
 * characters for the version and after the first dash for the API level.
 */
#include "game/ads/device_text.h"

#include <charconv>

namespace game::device_text {
namespace {

// substr cuts the count to what is there, so a short or empty text comes back whole instead of
// throwing.
std::string_view head(std::string_view text, std::size_t count) { return text.substr(0, count); }

std::string_view trim(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool is_android_11(std::string_view description) {
  return head(description, 16).find("Android OS 11") != std::string_view::npos;
}

bool is_valid_sdk(std::string_view description, float memory_mb) {
  return !(head(description, 16) == "Android OS 8.1.0" && memory_mb < 1024.0f);
}

int api_level(std::string_view description) {
  auto dash = description.find('-');
  if (dash == std::string_view::npos) return 0;
  // "Android OS 11 / API-30 (RP1A" gives "30 " here, trimmed to "30". A dash at the very end gives
  // an empty view, which ends as 0.
  std::string_view digits = trim(description.substr(dash + 1, 3));
  int level = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), level);
  // The end check refuses a number followed by other characters, such as "3a", which from_chars
  // would read as 3.
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return 0;
  return level;
}

}  // namespace game::device_text
