// SPDX-License-Identifier: MIT
// The per-key rule that keeps a late-read save from losing progress.
#include "platform/save/save_merge.h"

#include <algorithm>
#include <limits>

namespace platform {

std::int32_t mergeSavedValue(SaveKeyKind kind, std::int32_t file, std::int32_t base,
                             std::int32_t session) {
  switch (kind) {
    case SaveKeyKind::GrowsOnly:
      return std::max(file, session);
    case SaveKeyKind::Balance: {
      // In 64 bits: a purse near the 32-bit limit plus a session's earnings must not wrap.
      const std::int64_t sum = std::int64_t{file} + (std::int64_t{session} - base);
      // Spending that the file's purse cannot cover empties it; it does not go into debt that
      // neither side ever showed.
      const std::int64_t floor = std::min<std::int64_t>({0, file, session});
      return static_cast<std::int32_t>(
          std::clamp<std::int64_t>(sum, floor, std::numeric_limits<std::int32_t>::max()));
    }
    case SaveKeyKind::Setting:
      break;
  }
  return session;
}

}  // namespace platform
