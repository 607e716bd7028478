#pragma once
// The text shown by the shopper wait countdowns: "mm:ss", and "00.00" once the count has reached zero.
#include <string>

namespace game {

// The start value: always "mm:ss" (a start of 0 shows "00:00").
std::string shopper_wait_start_text(float timer);
// During the count: "mm:ss", or "00.00" at zero.
std::string shopper_wait_text(float timer);

// One tick of a countdown consumed in place: true when the wait has run out (the count was already at 0 or
// below), otherwise counts one second down, never below 0.
bool shopper_wait_tick(float& timer);

}  // namespace game
