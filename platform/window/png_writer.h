// SPDX-License-Identifier: MIT
// Writes RGB pixel rows as a PNG file (screenshots of the window).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {

// `rgb` holds height rows of width * 3 bytes, top row first.
bool writePng(const std::filesystem::path& file, int width, int height,
              const std::vector<std::uint8_t>& rgb);

}  // namespace platform
