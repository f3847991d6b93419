// SPDX-License-Identifier: MIT
// Whether this test program was built with AddressSanitizer. A table of whole-level drives that
// repeats the same code with other numbers (other frame rates, speeds, cars, drop points) runs one
// variant per level there: the sanitizers look for memory and undefined-behaviour faults, which
// the repeats cannot add, and each drive costs several times what it does in the default build,
// which runs the whole table.
#pragma once

namespace testing_support {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderSanitizers = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderSanitizers = true;
#else
inline constexpr bool kUnderSanitizers = false;
#endif
#else
inline constexpr bool kUnderSanitizers = false;
#endif

}  // namespace testing_support
