// SPDX-License-Identifier: MIT
// The settings file's lines, read and written.
#include "platform/app/desktop_settings.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

// The result is a view into the caller's string, so it must not outlive it. '\r' is dropped only
// at the end, which lets a file with CRLF line ends read the same as one with plain newlines.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The whole text has to be the number: from_chars skips no blanks and takes no '+', and the end
// check turns down "80%". That last case has already stored 80 in `out`, so callers parse into a
// local and copy it only once it is accepted.
bool toInt(std::string_view s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Case matters, so "Yes" is refused. `out` is written only on a match, which is why flag() can
// hand over the setting itself.
bool toBool(std::string_view s, bool& out) {
  if (s == "yes" || s == "on" || s == "true") return out = true, true;
  if (s == "no" || s == "off" || s == "false") return out = false, true;
  return false;
}

std::vector<std::string> list(std::string_view s) {
  std::vector<std::string> out;
  while (!s.empty()) {
    // Without a comma find() gives npos; clamped to the size, it makes the rest of the text the
    // last item.
    const std::size_t comma = std::min(s.find(','), s.size());
    if (const std::string_view item = trim(s.substr(0, comma)); !item.empty())
      out.emplace_back(item);
    // Clamped because removing more than is left is undefined. "a,b" drops 2 characters, then for
    // "b" min(2, 1) drops 1 and the loop ends.
    s.remove_prefix(std::min(comma + 1, s.size()));
  }
  return out;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& i : items) out += (out.empty() ? "" : ", ") + i;
  return out;
}

// One "name = value" line into `s`; the reason when it does not fit.
std::string apply(std::string_view name, std::string_view value, DesktopSettings& s) {
  // These helpers follow apply()'s convention: an empty string means accepted, anything else is
  // the reason shown to the player. A refused value leaves the field as it was.
  auto percent = [&](int& field) -> std::string {
    int v;
    if (!toInt(value, v) || v < 0 || v > 100) return "expected a percentage from 0 to 100";
    field = v;
    return {};
  };
  auto flag = [&](bool& field) -> std::string {
    return toBool(value, field) ? std::string() : "expected yes or no";
  };
  if (name == "master") return percent(s.master);
  if (name == "music") return percent(s.music);
  if (name == "effects") return percent(s.effects);
  if (name == "fullscreen") return flag(s.fullscreen);
  if (name == "vsync") return flag(s.vsync);
  if (name == "window") {
    // "1280x720" splits at index 4 into 1280 and 720. Blanks around the x are refused, since toInt
    // takes none, and neither side is stored until both are in range.
    const std::size_t x = value.find('x');
    int w, h;
    if (x == std::string_view::npos || !toInt(value.substr(0, x), w) ||
        !toInt(value.substr(x + 1), h) || w < 64 || h < 64 || w > 16384 || h > 16384)
      return "expected WIDTHxHEIGHT in pixels (64 to 16384)";
    s.width = w, s.height = h;
    return {};
  }
  if (name == "shadows") {
    // Files from before the quality levels said yes or no.
    if (bool on; toBool(value, on))
      return s.shadows = on ? ShadowQuality::Low : ShadowQuality::Off, "";
    // "off" never gets this far: toBool has already taken it, as it has "on", which means Low. In
    // these returns the assignment happens first, then "" reports success.
    if (value == "low") return s.shadows = ShadowQuality::Low, "";
    if (value == "high") return s.shadows = ShadowQuality::High, "";
    return "expected off, low or high";
  }
  if (name == "touchpads") {
    if (value == "auto") return s.touchPads = TouchPads::Auto, "";
    if (value == "on") return s.touchPads = TouchPads::On, "";
    if (value == "off") return s.touchPads = TouchPads::Off, "";
    return "expected auto, on or off";
  }
  if (name == "quality") {
    if (value == "auto") return s.tier = RenderTier::Auto, "";
    if (value == "software") return s.tier = RenderTier::Software, "";
    if (value == "full") return s.tier = RenderTier::Full, "";
    if (value == "low") return s.tier = RenderTier::Low, "";
    return "expected auto, software, full or low";
  }
  if (name == "render_scale") {
    int v;
    // 0 stands for auto, which cannot clash with a real scale because those start at 50.
    if (value == "auto") return s.renderScale = 0, "";
    if (!toInt(value, v) || v < 50 || v > 100)
      return "expected auto or a percentage from 50 to 100";
    return s.renderScale = v, "";
  }
  if (name == "msaa") {
    int v;
    // Auto is -1 here, since 0 is itself a valid sample count.
    if (value == "auto") return s.msaa = -1, "";
    if (!toInt(value, v) || (v != 0 && v != 2 && v != 4 && v != 8))
      return "expected auto, or 0, 2, 4 or 8 samples";
    return s.msaa = v, "";
  }
  for (std::string_view prefix : {"key.", "pad."})
    if (name.substr(0, prefix.size()) == prefix) {
      // The line replaces the control's whole list instead of adding to it, so an empty value
      // leaves the control with no binding of that kind.
      const Key k = keyFromWord(name.substr(prefix.size()));
      if (k == Key::Count) return "no control called " + std::string(name.substr(prefix.size()));
      (prefix == "key." ? s.bindings.keysOf(k) : s.bindings.buttonsOf(k)) = list(value);
      return {};
    }
  return "no setting called " + std::string(name);
}

}  // namespace

// Names and words written here must be ones apply() accepts: a single line it refuses makes the
// next load fall back to the defaults for everything.
std::string DesktopSettings::format() const {
  std::ostringstream o;
  o << "# stuntdrive settings: edit freely; a line the game cannot read makes it use the defaults\n"
    << "master = " << master << "\nmusic = " << music << "\neffects = " << effects
    << "\nfullscreen = " << (fullscreen ? "yes" : "no") << "\nwindow = " << width << 'x' << height
    << "\nvsync = " << (vsync ? "yes" : "no") << "\nshadows = " << shadowQualityWord(shadows)
    << "\ntouchpads = "
    << (touchPads == TouchPads::Auto ? "auto"
        : touchPads == TouchPads::On ? "on"
                                     : "off")
    << "\nquality = "
    << (tier == RenderTier::Auto       ? "auto"
        : tier == RenderTier::Software ? "software"
        : tier == RenderTier::Low      ? "low"
                                       : "full")
    << "\nrender_scale = " << (renderScale ? std::to_string(renderScale) : std::string("auto"))
    << "\nmsaa = " << (msaa < 0 ? std::string("auto") : std::to_string(msaa)) << '\n';
  // Both lines are written even for an empty list; with the line left out, parse() would bring the
  // default binding back.
  for (Key k : rebindable()) {
    o << "key." << keyWord(k) << " = " << joined(bindings.keysOf(k)) << '\n';
    o << "pad." << keyWord(k) << " = " << joined(bindings.buttonsOf(k)) << '\n';
  }
  return o.str();
}

// All or nothing: lines are applied to a fresh set of defaults, so settings the text omits keep
// their default and a repeated name takes its last value. On failure `out` becomes the defaults,
// not what was read so far.
bool DesktopSettings::parse(const std::string& text, DesktopSettings& out, std::string& why) {
  DesktopSettings s;
  std::istringstream in(text);
  int n = 0;
  for (std::string raw; std::getline(in, raw);) {
    // Blank and comment lines count too, so the number in `why` matches what an editor shows.
    ++n;
    std::string_view line = raw;
    // A '#' cuts the line wherever it stands: "music = 40 # quiet" is read as "music = 40".
    line = trim(line.substr(0, std::min(line.find('#'), line.size())));
    if (line.empty()) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      why = "line " + std::to_string(n) + ": expected NAME = VALUE";
      out = DesktopSettings{};
      return false;
    }
    if (const std::string bad = apply(trim(line.substr(0, eq)), trim(line.substr(eq + 1)), s);
        !bad.empty()) {
      why = "line " + std::to_string(n) + ": " + bad;
      out = DesktopSettings{};
      return false;
    }
  }
  out = s;
  return true;
}

fs::path defaultSettingsFile() {
  // A variable that is set but empty is treated as unset; with no HOME either, the path is
  // relative to the working directory.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    return fs::path(xdg) / "stuntdrive" / "settings";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : ".") / ".config" / "stuntdrive" / "settings";
}

// `message` is written only when the text does not parse, so the caller should pass it in empty. A
// file that cannot be opened, as on a first run, gives the defaults silently.
DesktopSettings loadSettings(const fs::path& file, std::string& message) {
  DesktopSettings s;
  std::ifstream in(file, std::ios::binary);
  if (!in) return s;
  std::ostringstream text;
  text << in.rdbuf();
  std::string why;
  if (!DesktopSettings::parse(text.str(), s, why))
    message = "stuntdrive: " + file.string() + ": " + why + "; using the default settings";
  return s;
}

// The text goes to a ".new" file in the same folder, which then takes the real name in one step,
// so a failed write leaves the earlier settings whole.
bool saveSettings(const fs::path& file, const DesktopSettings& s, std::string& message) {
  std::error_code ec;
  // The error is not looked at here: if the folder is missing, opening the temporary file fails
  // and is reported below.
  fs::create_directories(file.parent_path(), ec);
  const fs::path temp = file.string() + ".new";
  {
    // The inner block closes the stream before the rename.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << s.format();
    // A failed open or an earlier failed write also shows here, because the stream keeps its error
    // state.
    if (!out.flush()) {
      message = "stuntdrive: cannot write " + temp.string();
      return false;
    }
  }
  fs::rename(temp, file, ec);
  if (ec) {
    message = "stuntdrive: cannot write " + file.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace platform
