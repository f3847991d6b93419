// SPDX-License-Identifier: MIT
// Helpers for the scenario commands.
#include "platform/scenario/scenario_support.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/engine/checked_number.h"
#include "platform/host/game_host.h"

namespace platform {

// The whole string must be the number. from_chars skips no spaces and takes no plus sign, so " 5",
// "+5", "5x" and an empty string fail, as does a value past 64 bits.
bool parseInteger(const std::string& s, std::int64_t& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

bool parseNumber(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // strtod reads nan and turns 1e999 into infinity, so the finite test refuses both; the end test
  // refuses 1.5m.
  return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

bool parseBool(const std::string& s, bool& out) {
  if (s == "true") return out = true, true;
  if (s == "false") return out = false, true;
  return false;
}

bool parseVec3(const std::vector<std::string>& w, std::size_t from, glm::vec3& out) {
  if (w.size() < from + 3) return false;
  for (int i = 0; i < 3; ++i) {
    double v;
    // On false `out` may be partly written, with the components before the bad one already set.
    if (!parseNumber(w[from + static_cast<std::size_t>(i)], v) || !toFloat(v, out[i])) return false;
  }
  return true;
}

std::string formatNumber(double v) {
  char buf[32];
  // Four significant digits: 12345.6 shows as 1.235e+04.
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return buf;
}

std::string formatVec3(const glm::vec3& v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.3f %.3f %.3f", v.x, v.y, v.z);
  return buf;
}

bool target(GameHost& h, const std::string& path, PathTarget& out, CommandResult& r) {
  std::string why;
  if (resolvePath(h.world(), path, out, why)) return true;
  r = CommandResult::failed("an object at " + path, why);
  return false;
}

}  // namespace platform
