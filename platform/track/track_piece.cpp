// SPDX-License-Identifier: MIT
// Reading a piece's text: the key table per kind and the checks on its numbers.
#include "platform/track/track_piece.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "platform/engine/float_from_chars.h"

namespace platform {

namespace {

// Turns the text of one road piece into a TrackPiece or an error message. parsePiece() splits the
// text at whitespace, finds the first word in the kinds() table, gathers the other words into a
// map from key to float, fills the piece from that map and then runs two tables of checks. The
// first failure writes `error` and returns nullopt, while success leaves `error` untouched. The
// legal keys are those in the kind's row plus four shared ones, so a new key needs an entry there
// as well as a line that reads it.
struct KindInfo {
  PieceKind kind;
  const char* name;
  std::vector<const char*> required;
  std::vector<const char*> optional;
};

// Every kind also takes width, rails, speed and nitro.
const std::vector<KindInfo>& kinds() {
  // Built on the first call and kept for the program's life, so the KindInfo pointer that
  // parsePiece() holds into it stays valid.
  static const std::vector<KindInfo> table = {
      {PieceKind::Start, "start", {}, {"length"}},
      {PieceKind::Finish, "finish", {}, {"length"}},
      {PieceKind::Straight, "straight", {"length"}, {}},
      {PieceKind::Curve, "curve", {"angle", "radius", "turn"}, {"bank"}},
      {PieceKind::Slope, "slope", {"length", "rise"}, {}},
      {PieceKind::Jump, "jump", {"angle", "gap", "drop"}, {"ramp"}},
      {PieceKind::Loop, "loop", {"radius"}, {}},
      {PieceKind::Wall, "wall", {"angle", "radius", "bank", "turn"}, {}},
      {PieceKind::Bridge, "bridge", {"length", "width"}, {}},
      {PieceKind::Bumps, "bumps", {"length", "count"}, {"height"}},
  };
  return table;
}

// The parse must end exactly at the end of the text, so "12m" is refused. Infinity and NaN are
// refused as well: comparisons with NaN are false, so it would slip through range checks written
// as `<` and `>`.
bool number(const std::string& s, float& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = floatFromChars(s.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}

}  // namespace

const char* pieceKindName(PieceKind kind) {
  for (const KindInfo& k : kinds())
    if (k.kind == kind) return k.name;
  return "?";
}

std::optional<TrackPiece> parsePiece(std::string_view text, std::string& error) {
  std::istringstream in{std::string(text)};
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  if (words.empty()) {
    error = "empty piece";
    return std::nullopt;
  }
  const KindInfo* info = nullptr;
  for (const KindInfo& k : kinds())
    if (words[0] == k.name) info = &k;
  if (!info) {
    error = "unknown piece \"" + words[0] + "\"";
    return std::nullopt;
  }
  TrackPiece p;
  p.kind = info->kind;
  p.text = std::string(text);
  // Being allowed and being required are separate: this set rejects stray keys, and the loop after
  // the parse looks for absent ones. A bridge names width in its row too, which makes it mandatory
  // there.
  std::set<std::string> allowed = {"width", "rails", "speed", "nitro"};
  for (const char* k : info->required) allowed.insert(k);
  for (const char* k : info->optional) allowed.insert(k);
  std::map<std::string, float> values;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    const auto eq = w.find('=');
    // For a bare word eq is npos, and substr then takes the whole word as the key.
    std::string key = w.substr(0, eq);
    std::string value = eq == std::string::npos ? "" : w.substr(eq + 1);
    // Rewritten before the checks below, so "left" on a straight is reported as unknown field
    // "turn", and "left turn=right" as "turn" given twice.
    if (eq == std::string::npos && (key == "left" || key == "right")) value = key, key = "turn";
    if (!allowed.count(key)) {
      error = "unknown field \"" + key + "\"";
      return std::nullopt;
    }
    if (values.count(key)) {
      error = "field \"" + key + "\" given twice";
      return std::nullopt;
    }
    // The value a bare "rails" or "nitro" keeps, which makes "rails" the same as "rails=1".
    float v = 1.0f;
    if (key == "turn") {
      if (value != "left" && value != "right") {
        error = "turn must be left or right, found \"" + value + "\"";
        return std::nullopt;
      }
      // Stored as a float like the other values and cast back to int when the piece is filled.
      v = value == "left" ? -1.0f : 1.0f;
    } else if (eq == std::string::npos) {
      if (key != "rails" && key != "nitro") {
        error = "field \"" + key + "\" needs a value (" + key + "=...)";
        return std::nullopt;
      }
    } else if (!number(value, v)) {
      error = "field \"" + key + "\": expected a number, found \"" + value + "\"";
      return std::nullopt;
    }
    values[key] = v;
  }
  for (const char* k : info->required)
    if (!values.count(k)) {
      error = "missing field \"" + std::string(k) + "\"";
      return std::nullopt;
    }
  // Reads without inserting, so values.count() in the checks below still tells a written key from
  // an absent one.
  auto get = [&](const char* k, float fallback) {
    auto it = values.find(k);
    return it == values.end() ? fallback : it->second;
  };
  // Only the two pads have a default length; the other kinds that use a length list it as
  // required, so their 0 means it does not apply.
  p.length = get("length", p.kind == PieceKind::Start || p.kind == PieceKind::Finish ? 20.0f : 0);
  p.width = get("width", 0.0f);
  p.angle = get("angle", 0.0f);
  p.radius = get("radius", 0.0f);
  p.bank = get("bank", 0.0f);
  p.turn = static_cast<int>(get("turn", 0.0f));
  p.rise = get("rise", 0.0f);
  p.gap = get("gap", 0.0f);
  p.drop = get("drop", 0.0f);
  p.ramp = get("ramp", 0.0f);
  // Clamped before the cast: a float beyond int's range does not convert (the check below
  // still sees the value as written).
  p.count = static_cast<int>(std::clamp(get("count", 0.0f), 0.0f, 1000.0f));
  p.height = get("height", 0.35f);
  // Three states: no key gives -1, "rails=0" gives 0, and a bare "rails" or another non-zero
  // number gives 1.
  p.rails = values.count("rails") ? (values["rails"] != 0.0f ? 1 : 0) : -1;
  p.speed = get("speed", 0.0f);
  p.nitro = get("nitro", 0.0f) != 0.0f;

  // Values no road can have.
  struct Check {
    const char* key;
    // Worked out while the table is built, for whatever kind is being parsed, so a row meant for
    // one kind has to test the kind itself.
    bool bad;
    const char* why;
  };
  // Rows guarded by values.count() let an absent key keep its fallback: no ramp passes as 0, but
  // "ramp=0" is refused. A count of 2.5 is cast to 2 and would look valid, so the raw value is
  // compared with its floor; a count of 5000 is clamped to 1000 and still fails the limit of 100.
  const Check checks[] = {
      {"length", values.count("length") && p.length <= 0.0f, "must be positive"},
      {"width", values.count("width") && (p.width < 3.0f || p.width > 40.0f), "must lie in 3..40"},
      {"radius", values.count("radius") && p.radius <= 0.0f, "must be positive"},
      {"angle", p.kind == PieceKind::Jump && (p.angle <= 0.0f || p.angle > 45.0f),
       "must lie in 0..45 for a kicker"},
      {"angle",
       (p.kind == PieceKind::Curve || p.kind == PieceKind::Wall) &&
           (p.angle <= 0.0f || p.angle > 360.0f),
       "must lie in 0..360"},
      {"bank", p.kind == PieceKind::Curve && std::abs(p.bank) > 45.0f, "must lie in -45..45"},
      {"bank", p.kind == PieceKind::Wall && (p.bank < 10.0f || p.bank > 75.0f),
       "must lie in 10..75"},
      {"gap", values.count("gap") && p.gap <= 0.0f, "must be positive"},
      {"drop", values.count("drop") && p.drop < 0.0f, "must not be negative"},
      {"ramp", values.count("ramp") && p.ramp <= 0.0f, "must be positive"},
      {"count",
       values.count("count") &&
           (p.count < 1 || p.count > 100 || std::floor(get("count", 0)) != get("count", 0)),
       "must be a whole number in 1..100"},
      {"height", values.count("height") && (p.height <= 0.0f || p.height > 2.0f),
       "must lie in 0..2"},
      {"speed", values.count("speed") && (p.speed <= 0.0f || p.speed > 250.0f),
       "must lie in 0..250"},
  };
  // Rows are tried in order and only the first bad one is reported, so a piece with two faults
  // shows the second once the first is mended.
  for (const Check& c : checks)
    if (c.bad) {
      error = "field \"" + std::string(c.key) + "\" " + c.why;
      return std::nullopt;
    }
  // Values a road could have in principle but no level needs, and that would make the layout,
  // the mesh or the physics world run away (a kilometre-long loop, a curve of a million metres,
  // a hump a micrometre long). The table in assets/levels/README.md states the same.
  const bool loop = p.kind == PieceKind::Loop, bumps = p.kind == PieceKind::Bumps;
  // Runs only on pieces that passed the first table. The radius limit depends on the kind: 60
  // suits a curve but not a loop. Two rows compare fields: a slope of length 10 may rise or fall
  // by 10 at most, and 6 bumps need a length of at least 12.
  const Check bounds[] = {
      {"length", values.count("length") && (p.length < 1.0f || p.length > 1000.0f),
       "must lie in 1..1000"},
      {"radius", !loop && values.count("radius") && (p.radius < 5.0f || p.radius > 1000.0f),
       "must lie in 5..1000"},
      {"radius", loop && (p.radius < 4.0f || p.radius > 50.0f), "must lie in 4..50 for a loop"},
      {"rise", std::abs(p.rise) > 200.0f, "must lie in -200..200"},
      {"rise", std::abs(p.rise) > p.length && p.kind == PieceKind::Slope,
       "must be no more than the slope's length"},
      {"gap", values.count("gap") && (p.gap < 1.0f || p.gap > 100.0f), "must lie in 1..100"},
      {"drop", p.drop > 50.0f, "must lie in 0..50"},
      {"ramp", values.count("ramp") && (p.ramp < 2.0f || p.ramp > 100.0f), "must lie in 2..100"},
      {"length", bumps && p.length < 2.0f * static_cast<float>(p.count),
       "must be at least 2 m per bump"},
  };
  for (const Check& c : bounds)
    if (c.bad) {
      error = "field \"" + std::string(c.key) + "\" " + c.why;
      return std::nullopt;
    }
  return p;
}

}  // namespace platform
