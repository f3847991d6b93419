// SPDX-License-Identifier: MIT
// The level expander's own class, shared by the files that lay out the road
// (level_file.cpp) and carry the kinds of the kinds table to their places on it
// (level_placing.cpp). Private to platform/scene.
#pragma once

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/scene/level_file.h"
#include "platform/scene/level_kinds.h"
#include "platform/scene/level_parts.h"
#include "platform/track/terrain_field.h"
#include "platform/track/track.h"

namespace platform::level_expand {

using json = nlohmann::json;

inline const glm::vec3 kOrigin(0.0f, 0.0f, -static_cast<float>(kStartDistance));

struct Frame {
  glm::vec3 p, r, u, f;
  float hw;
};

struct Failure {
  std::string what;
};

// The range of each number a level file may give outside its pieces (see
// assets/levels/README.md); a distance along the road is then also held to the track itself.
// A kind's own numbers carry their ranges in the kinds table.
struct Range {
  const char* key;
  double lo, hi;
};
inline constexpr Range kRanges[] = {
    {"width", 3, 40},
    {"side", -100, 100},
    {"height", -50, 100},
    {"at", -kMaxTrackLength, kMaxTrackLength},
    // The ground's, inside "terrain".
    {"seed", 0, 999999},
    {"hills", 0, 80},
    {"roughness", 0, 1},
    {"water", -100, 0},
};
inline constexpr Range kDistanceRange{"", -kMaxTrackLength, kMaxTrackLength};
inline constexpr double kMaxZoneSize = 200.0;

inline const Range& rangeOf(const std::string& key) {
  for (const Range& r : kRanges)
    if (key == r.key) return r;
  return kDistanceRange;  // the set pieces' "zone", "on", "off": distances along the road
}

// A number for a message, without the trailing zeros of std::to_string.
inline std::string shownNumber(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// How a kind is carried to its place.
struct PlaceOptions {
  std::string key = "at";      // the distance's key
  bool distanceOnly = false;   // side 0 and the kind's own height (zones of set pieces)
  const double* at = nullptr;  // a distance from the track itself
  const json* size = nullptr;  // a zone's own size
};
class Expander {
 public:
  Expander(const json& doc, const std::string& source, const KindsTable& kinds)
      : doc_(doc), source_(source), kinds_(kinds) {}

  json run();

 private:
  [[noreturn]] void fail(const std::string& what) const;
  [[noreturn]] void failAt(const std::string& where, const std::string& what) const;

  // Read as a double and held to its range before it is narrowed: a float cannot hold 1e300.
  float number(const json& j, const std::string& key, float fallback, const std::string& where,
               const Range* range = nullptr) const;
  float required(const json& j, const std::string& key, const std::string& where,
                 const Range* range = nullptr) const;
  // A distance along the road, which must lie on it.
  // With "piece": N, the distance counts from the start of the N-th piece (from 1), so what
  // stands on a piece moves with it when the pieces before it change.
  double distance(const json& j, const std::string& key, const std::string& where) const;

  void readPieces();

  // Where things stand at a distance, in the level root's frame: the road is laid so that the
  // car's start point is the root's origin, as the start areas expect.
  Frame at(double d) const;
  glm::vec3 lift(double d, float side, float height) const {
    const Frame fr = at(d);
    return fr.p + fr.r * side + fr.u * height;
  }

  json track() const;
  // The level's "terrain" numbers, checked.
  void readTerrain();
  // Piers under every bridge, down into the ravine beneath it.
  json piers() const;

  // A wall across the road where the start pad begins: a car backing away from the start line
  // meets it instead of running off the end of the road into a catch zone.
  json startBarrier() const;

  // The parts of `kind` placed from `j` (its distance, side, height and the kind's params).
  json place(const PlacedKind& kind, const json& j, const std::string& where,
             const std::string& name, const PlaceOptions& opt = {}) const;
  double formula(const std::string& text, const PlaceValues& v, const std::string& where) const;

  // The allowed keys of a zone or a prop entry: its place and the kind's own params.
  void checkKeys(const json& j, const PlacedKind& kind, std::set<std::string> allowed,
                 const std::string& where) const;

  std::vector<json> zones();

  json props() const;

  json setPieces();

  void step(const SetPieceStep& s, const json& a, const std::string& where, json& out);

  void section(const Section& s, json& children) const;

  const json& doc_;
  std::string source_;
  int level_ = 0;
  TrackSettings settings_;
  TerrainSettings terrain_;
  std::vector<TrackPiece> pieces_;
  std::vector<std::string> texts_;
  TrackLayout layout_;
  TrackPath path_;
  double length_ = 0.0;
  const KindsTable& kinds_;
  json lends_ = json::array();
};

}  // namespace platform::level_expand
