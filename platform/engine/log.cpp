// SPDX-License-Identifier: MIT
// Keeps every line; a run logs a handful per scene, not per frame.
#include "platform/engine/log.h"

#include <cstdio>

namespace platform {

void Log::line(std::string_view text) {
  lines_.emplace_back(text);
  if (echo_) std::printf("%.*s\n", static_cast<int>(text.size()), text.data());
}

}  // namespace platform
