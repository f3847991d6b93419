// SPDX-License-Identifier: MIT
// The float reader's two paths: the standard one and a strtof-based one for libraries without.
#include "platform/engine/float_from_chars.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

namespace platform {

namespace {

bool startsNoCase(const char* p, const char* last, const char* word) {
  for (; *word; ++word, ++p)
    if (p == last || std::tolower(static_cast<unsigned char>(*p)) != *word) return false;
  return true;
}

const char* digits(const char* p, const char* last) {
  while (p != last && *p >= '0' && *p <= '9') ++p;
  return p;
}

// The end of "inf", "infinity", "nan" or "nan(letters, digits, _)" at p, or p when none.
const char* specialEnd(const char* p, const char* last, float& value) {
  if (startsNoCase(p, last, "infinity")) {
    value = std::numeric_limits<float>::infinity();
    return p + 8;
  }
  if (startsNoCase(p, last, "inf")) {
    value = std::numeric_limits<float>::infinity();
    return p + 3;
  }
  if (!startsNoCase(p, last, "nan")) return p;
  value = std::numeric_limits<float>::quiet_NaN();
  const char* end = p + 3;
  if (end != last && *end == '(') {
    const char* q = end + 1;
    while (q != last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
    if (q != last && *q == ')') end = q + 1;  // an unclosed '(' is not part of the number
  }
  return end;
}

}  // namespace

std::from_chars_result floatFromCharsFallback(const char* first, const char* last, float& out) {
  const char* p = first;
  const bool negative = p != last && *p == '-';
  if (negative) ++p;

  float special = 0.0f;
  if (const char* end = specialEnd(p, last, special); end != p) {
    out = negative ? -special : special;
    return {end, std::errc()};
  }

  const char* intEnd = digits(p, last);
  const char* end = intEnd;
  if (end != last && *end == '.') end = digits(end + 1, last);
  if (intEnd == p && end - p <= 1) return {first, std::errc::invalid_argument};  // no digit
  bool nonZero = false;
  for (const char* q = p; q != end; ++q) nonZero = nonZero || (*q >= '1' && *q <= '9');
  // An exponent counts only when it is complete: "1e" and "1e+" read as 1.
  if (end != last && (*end == 'e' || *end == 'E')) {
    const char* e = end + 1;
    if (e != last && (*e == '+' || *e == '-')) ++e;
    if (const char* eEnd = digits(e, last); eEnd != e) end = eEnd;
  }

  // strtof reads the locale's decimal point; the text uses '.' whatever the locale is.
  std::string text(first, end);
  const char point = *std::localeconv()->decimal_point;
  for (char& c : text)
    if (c == '.') c = point;
  errno = 0;
  char* stop = nullptr;
  const float value = std::strtof(text.c_str(), &stop);
  if (std::isinf(value) || (value == 0.0f && nonZero)) return {end, std::errc::result_out_of_range};
  out = value;
  return {end, std::errc()};
}

std::from_chars_result floatFromChars(const char* first, const char* last, float& out) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  return std::from_chars(first, last, out);
#else
  return floatFromCharsFallback(first, last, out);
#endif
}

}  // namespace platform
