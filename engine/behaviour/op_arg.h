#pragma once
// The argument of an operation called by name: none, or one bool/int/float/string (as an interface button
// passes).
#include <string>
#include <variant>

namespace engine {

using OpArg = std::variant<std::monostate, bool, int, float, std::string>;

}  // namespace engine
