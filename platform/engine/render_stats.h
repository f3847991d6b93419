// SPDX-License-Identifier: MIT
// What the renderer did in the last frame it drew, for the frame-time overlay. Any renderer
// fills it at the end of a frame; headless runs leave it at zero. One of the world's services
// (Services::renderStats), so the UI's overlay reads it without depending on the renderer.
#pragma once

#include <cstdint>

namespace platform {

struct RenderStats {
  std::uint32_t drawCalls = 0;
};

}  // namespace platform
