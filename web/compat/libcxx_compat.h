#pragma once
// What the browser build's libc++ (libc++ 13, in Debian 12's emscripten) lacks of C++20 and the game
// uses: std::bit_cast, and to_chars / from_chars for floating point. Included before every source of
// that build only (cmake/web.cmake); the desktop's libstdc++ has them all.
#ifdef __cplusplus
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
#endif

namespace web_compat {
// The shortest "%.Ng" text that reads back as the same value, as std::to_chars gives.
template <class F>
to_chars_result shortest(char* first, char* last, F value) {
  char buf[64];
  int n = 0;
  for (int precision = 1; precision <= 17; ++precision) {
    n = std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
    if (static_cast<F>(std::strtod(buf, nullptr)) == value) break;
  }
  if (n < 0 || n > last - first) return {last, errc::value_too_large};
  std::memcpy(first, buf, static_cast<size_t>(n));
  return {first + n, errc{}};
}
template <class F>
from_chars_result parse(const char* first, const char* last, F& value) {
  std::string text(first, last);
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  if (errno == ERANGE) return {first + (end - text.c_str()), errc::result_out_of_range};
  value = static_cast<F>(v);
  return {first + (end - text.c_str()), errc{}};
}
}  // namespace web_compat

inline to_chars_result to_chars(char* first, char* last, double value) {
  return web_compat::shortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, float value) {
  return web_compat::shortest(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  return web_compat::parse(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
  return web_compat::parse(first, last, value);
}

}  // namespace std
#endif
