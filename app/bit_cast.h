#pragma once
// std::bit_cast where the C++ library has it. The browser toolchain's library (emscripten 3.1) does not; its
// compiler's builtin is what the standard one is made of.
#include <bit>
#include <type_traits>

namespace app {

template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                std::is_trivially_copyable_v<From>);
  return __builtin_bit_cast(To, from);
#endif
}

}  // namespace app
