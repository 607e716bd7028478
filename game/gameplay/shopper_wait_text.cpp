#include "game/gameplay/shopper_wait_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

std::string shopper_wait_start_text(float timer) {
  // A count never shows below zero: a negative or broken scene value starts at 00:00.
  if (!(timer > 0.0f)) timer = 0.0f;
  const int m = static_cast<int>(std::floor(timer / 60.0f));
  const int s = static_cast<int>(std::floor(timer - 60.0f * static_cast<float>(m)));
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", m, s);
  return text;
}

std::string shopper_wait_text(float timer) {
  if (!(timer > 0.0f)) timer = 0.0f;
  const int m = static_cast<int>(std::floor(timer / 60.0f));
  const int s = static_cast<int>(std::floor(timer - 60.0f * static_cast<float>(m)));
  if (m == 0 && s == 0) return "00.00";
  return shopper_wait_start_text(timer);
}

bool shopper_wait_tick(float& timer) {
  if (!(timer > 0.0f)) return true;  // also ends a NaN count
  timer = std::max(timer - 1.0f, 0.0f);
  return false;
}

}  // namespace game
