// SPDX-License-Identifier: MIT
// fontconfig's best match for each wanted pattern, taken only when it is a TrueType or OpenType
// file that can be opened (fontconfig answers with its nearest font even for a family it lacks,
// which is fine: any sans face draws the menus).
#include "platform/render/gl/font_file.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <string_view>

namespace platform::gl {

namespace {

bool loadable(const std::string& file) {
  if (file.empty()) return false;
  const std::string_view ext = std::string_view(file).substr(file.rfind('.') + 1);
  if (ext != "ttf" && ext != "otf" && ext != "TTF" && ext != "OTF") return false;
  if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
    std::fclose(f);
    return true;
  }
  return false;
}

std::string match(FcConfig* config, const char* pattern) {
  FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (!want) return {};
  FcConfigSubstitute(config, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result = FcResultNoMatch;
  std::string file;
  if (FcPattern* got = FcFontMatch(config, want, &result)) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(got, FC_FILE, 0, &path) == FcResultMatch && path)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(got);
  }
  FcPatternDestroy(want);
  return loadable(file) ? file : std::string();
}

}  // namespace

std::string findUiFont(std::string& why) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) {
    why = "fontconfig could not be started";
    return {};
  }
  std::string file;
  for (const char* pattern : {"DejaVu Sans:bold", "sans-serif:bold", "sans-serif"})
    if (!(file = match(config, pattern)).empty()) break;
  FcConfigDestroy(config);
  if (file.empty())
    why =
        "no usable font: fontconfig offers no TrueType or OpenType sans-serif face (install "
        "DejaVu Sans, e.g. fonts-dejavu-core, or any sans-serif font)";
  return file;
}

}  // namespace platform::gl
