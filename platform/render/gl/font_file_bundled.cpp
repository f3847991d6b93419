// SPDX-License-Identifier: MIT
// The browser build has no fontconfig and no system fonts: the page's data carries one face
// (DejaVu Sans Bold, with its licence beside it), put there by tools/build-web.sh.
#include <cstdio>

#include "platform/render/gl/font_file.h"

namespace platform::gl {

namespace {
constexpr const char* kBundledFont = "/fonts/DejaVuSans-Bold.ttf";
}

std::string findUiFont(std::string& why) {
  if (std::FILE* f = std::fopen(kBundledFont, "rb")) {
    std::fclose(f);
    return kBundledFont;
  }
  why = std::string("no usable font: ") + kBundledFont + " is not in the page's data";
  return {};
}

}  // namespace platform::gl
