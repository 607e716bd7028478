#pragma once
// Readings of the operating-system description text (e.g. "Android OS 11 / API-30 (RP1A.200720.012)").
#include <string_view>

namespace game::device_text {

// The first 16 characters (the whole text when shorter) contain "Android OS 11".
bool is_android_11(std::string_view description);
// False exactly when the first 16 characters (whole text when shorter) are "Android OS 8.1.0" and the
// device has less than 1024 MB.
bool is_valid_sdk(std::string_view description, float memory_mb);
// The integer in the (up to) three characters after the first "-", blanks around it ignored; 0 when there is
// no "-" or those characters are not a whole number.
int api_level(std::string_view description);

}  // namespace game::device_text
