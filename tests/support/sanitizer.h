// Whether the test program runs under the address sanitizer. A step there
// costs several times what it costs in the plain build, so the heaviest
// walks (long random sessions, large graphs laid out for every seed) take
// fewer rounds of the same paths in that build and keep their depth in the
// plain one.
#pragma once

namespace kvtest {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// `plain` in the plain build, `sanitized` under the sanitizer.
template <typename T>
constexpr T PlainOrSanitized(T plain, T sanitized) {
  return kSanitized ? sanitized : plain;
}

}  // namespace kvtest
