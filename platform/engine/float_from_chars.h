// SPDX-License-Identifier: MIT
// Reading a float from text as std::from_chars does (no leading blanks or '+', a '.' whatever
// the locale, out of range reported), also where the standard library has from_chars for
// integers only, as the WebAssembly toolchain's libc++ does.
#pragma once

#include <charconv>

namespace platform {

// std::from_chars for floats where the library has it, else floatFromCharsFallback.
std::from_chars_result floatFromChars(const char* first, const char* last, float& out);

// The same contract on strtof: decimal and exponent forms, inf, infinity and nan (any case,
// nan(chars) too); a value beyond the float range leaves `out` alone and says
// result_out_of_range. Built everywhere, so the desktop tests can hold it to std::from_chars.
std::from_chars_result floatFromCharsFallback(const char* first, const char* last, float& out);

}  // namespace platform
