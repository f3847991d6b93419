// SPDX-License-Identifier: MIT
// The kinds table (assets/levels/kinds.json): every zone, prop and set piece a level file can
// place, each as a prefab of parts with its default side offset and height and its anchor rule,
// and the set pieces as steps over those kinds. The expander knows only the rules; what a kind
// is, and which behaviours and tags it carries, is the table's.
//
// Anchor rules (the values a kind's formulas may use besides its own params):
//   "road"    on the road at the side offset: side, height, hw (the road's half width), sign
//             (-1 left of the middle, else 1)
//   "across"  over the road spanning its width: the same and span (the width plus a metre),
//             and sx, sy, sz, the kind's size
//   "edge"    beside the road, held from the deck's edge: the same as "road" and edge (the
//             deck's edge on the kind's side, `edgeGap` past it), bar (the length of a bar
//             from there to the kind) and barMid (the bar's middle, from the kind)
//   "none"    not placed: the parts keep the poses they are written with
// Private to platform/scene.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace platform {

// A file of the level data by a name relative to the kinds table's folder.
using LevelDataReader =
    std::function<bool(const std::string& name, nlohmann::json& out, std::string& why)>;

enum class Anchor { Road, Across, Edge, None };

// A number or a text a level file may give a kind (a speed, a target), with its default.
struct KindParam {
  std::string name;
  bool text = false;
  bool required = false;
  double fallback = 0.0, lo = 0.0, hi = 0.0;
  std::string textFallback;
};

struct PlacedKind {
  std::string name;  // the placed object's name (zones), or the kind itself
  Anchor anchor = Anchor::Road;
  std::string side = "0";  // a formula: the side offset when the level gives none
  double height = 0.0;
  double edgeGap = 0.0;
  std::vector<std::string> size;  // three formulas (zones), or none
  bool numbered = false;          // named with a number even when it is the only one
  std::map<std::string, std::string> texts;
  std::vector<KindParam> params;
  nlohmann::json prefab;  // the parts, from its prefab file or written out in the table
};

// One step of a set piece: a zone, or a part placed from the set piece's own keys, a sub-object
// (`from`) or each entry of a list (`each`), optionally gathered under a group object.
struct SetPieceStep {
  const PlacedKind* kind = nullptr;
  bool zone = false;      // placed by its distance alone, across the road
  std::string at = "at";  // the key of the distance
  std::string after;      // a key whose distance this one must come after
  std::string from, each, label, name, group;
  bool groupActive = true;
  nlohmann::json lends = nlohmann::json::array();  // components the player's car carries
};

struct SetPiece {
  std::string key;
  std::vector<SetPieceStep> steps;
};

// A top-level key of a level file with an object of its own (medal targets).
struct Section {
  std::string key, shape;  // shape: what the message says the object must be
  const PlacedKind* kind = nullptr;
  std::string check, checkMessage;
};

struct TrackZone {
  const PlacedKind* kind = nullptr;
  std::string at;  // "middle" or "finish"
};

struct KindsTable {
  // Steps, sections and track zones point at kinds in the maps below: a move keeps the maps'
  // nodes where they are, a copy would leave the pointers on the old table's.
  KindsTable() = default;
  KindsTable(KindsTable&&) = default;
  KindsTable& operator=(KindsTable&&) = default;
  KindsTable(const KindsTable&) = delete;
  KindsTable& operator=(const KindsTable&) = delete;

  std::string catchTag;
  std::map<std::string, PlacedKind> zones, props, parts;           // zones by tag
  std::vector<std::pair<std::string, std::string>> requiredZones;  // tag, message
  std::vector<TrackZone> trackZones;
  std::map<std::string, PlacedKind> trackZoneKinds;
  std::vector<SetPiece> setPieces;
  std::vector<Section> sections;
  std::map<std::string, PlacedKind> sectionKinds;
  // The looks a level may name (level_themes.h), and the one a level that names none takes.
  std::map<std::string, nlohmann::json> themes;
  std::string defaultTheme;
};

// The table and the prefabs it names; false with `why` naming the table's entry at fault.
bool loadKindsTable(const LevelDataReader& read, KindsTable& out, std::string& why);

}  // namespace platform
