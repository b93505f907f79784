// Small byte-level helpers shared by the XML units: blanks are the bytes
// 0 to 32, as the lexer and the trimming of texts and names see them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/base/TextTrim.h"

namespace rv::xmlchars {

constexpr bool IsBlank(char c) { return IsTrimmedByte(c); }

using rv::TrimView;

// find() for the short distances inside a tag, where a plain loop beats a
// library call.
inline std::size_t FindShort(std::string_view s, char c, std::size_t from = 0) {
  for (std::size_t i = from; i < s.size(); ++i)
    if (s[i] == c) return i;
  return std::string_view::npos;
}

// find() sixteen bytes at a time (SSE2, which every x86-64 has), for the
// texts of a few dozen bytes where a library call costs more than the
// search.
inline std::size_t Find(std::string_view s, char c, std::size_t from = 0) {
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(c);
  for (; i + 16 <= s.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
    const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted)));
    if (hits) return i + static_cast<std::size_t>(__builtin_ctz(hits));
  }
#endif
  return FindShort(s, c, i);
}

// The short copies and comparisons below move the first and the last word
// of n bytes (sizeof(W) <= n <= 2 * sizeof(W)); the two overlap in the
// middle when n is less than two words.
template <typename W>
W LoadWord(const char* p) {
  W w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

template <typename W>
void CopyEnds(char* to, const char* from, std::size_t n) {
  const W head = LoadWord<W>(from), tail = LoadWord<W>(from + n - sizeof(W));
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + n - sizeof(W), &tail, sizeof tail);
}

template <typename W>
bool EqualEnds(const char* a, const char* b, std::size_t n) {
  return ((LoadWord<W>(a) ^ LoadWord<W>(b)) | (LoadWord<W>(a + n - sizeof(W)) ^ LoadWord<W>(b + n - sizeof(W)))) == 0;
}

// Copies n bytes (at most 16) with a few fixed-size moves instead of a
// library call.
[[gnu::always_inline]] inline void CopyShort(char* to, const char* from, std::size_t n) {
  if (n >= 8) {
    CopyEnds<std::uint64_t>(to, from, n);
  } else if (n >= 4) {
    CopyEnds<std::uint32_t>(to, from, n);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// Copies n bytes, inline when they are few.
[[gnu::always_inline]] inline void CopyBytes(char* to, const char* from, std::size_t n) {
  if (n <= 16) CopyShort(to, from, n);
  else std::memcpy(to, from, n);
}

// The same for comparing: true when the n bytes (at most 16) are equal.
[[gnu::always_inline]] inline bool EqualShort(const char* a, const char* b, std::size_t n) {
  if (n >= 8) return EqualEnds<std::uint64_t>(a, b, n);
  if (n >= 4) return EqualEnds<std::uint32_t>(a, b, n);
  return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

// Copies text into target, keeping target's buffer.  A short text over a
// target at least as long is copied inline (std::string's own assign and
// append are calls into the library, which cost more than the copy of a
// few bytes); otherwise the bytes the target holds are overwritten and the
// rest appended.
[[gnu::always_inline]] inline void CopyInto(std::string& target, std::string_view text) {
  const std::size_t n = text.size();
  const std::size_t have = target.size();
  if (n > 16) {
    target.clear();
    target.append(text.data(), n);
  } else if (have >= n) {
    CopyShort(target.data(), text.data(), n);
    target.erase(n);
  } else {
    CopyShort(target.data(), text.data(), have);
    target.append(text.data() + have, n - have);
  }
}

#if defined(__SSE2__)
// The same for 16 to 32 bytes: the first and the last sixteen.
[[gnu::always_inline]] inline bool EqualMedium(const char* a, const char* b, std::size_t n) {
  const auto load = [](const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  const __m128i head = _mm_cmpeq_epi8(load(a), load(b));
  const __m128i tail = _mm_cmpeq_epi8(load(a + n - 16), load(b + n - 16));
  return _mm_movemask_epi8(_mm_and_si128(head, tail)) == 0xFFFF;
}
#endif

// a == b, the bytes compared inline when they are few (element names
// mostly are: a library call costs more than the comparison).
[[gnu::always_inline]] inline bool Equal(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n <= 16) return EqualShort(a.data(), b.data(), n);
#if defined(__SSE2__)
  if (n <= 32) return EqualMedium(a.data(), b.data(), n);
#endif
  return std::char_traits<char>::compare(a.data(), b.data(), n) == 0;
}

// Copies text into target unless it holds it already (names repeat from
// tag to tag); the sizes are compared before any byte.
[[gnu::always_inline]] inline void CopyIfDifferent(std::string& target, std::string_view text) {
  if (!Equal(target, text)) CopyInto(target, text);
}

}  // namespace rv::xmlchars
