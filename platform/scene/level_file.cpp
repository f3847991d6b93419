// SPDX-License-Identifier: MIT
// Expanding a level file into the objects of its level root. Everything is placed from the
// track's own layout, so moving a piece moves what stands on it.
#include "platform/scene/level_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/scene/level_catch.h"
#include "platform/scene/level_json.h"
#include "platform/scene/level_parts.h"
#include "platform/track/track.h"

namespace platform {

using json = nlohmann::json;

namespace {

const glm::vec3 kOrigin(0.0f, 0.0f, -static_cast<float>(kStartDistance));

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
constexpr Range kRanges[] = {
    {"width", 3, 40},
    {"side", -100, 100},
    {"height", -50, 100},
    {"at", -kMaxTrackLength, kMaxTrackLength},
};
constexpr Range kDistanceRange{"", -kMaxTrackLength, kMaxTrackLength};
constexpr double kMaxZoneSize = 200.0;

const Range& rangeOf(const std::string& key) {
  for (const Range& r : kRanges)
    if (key == r.key) return r;
  return kDistanceRange;  // the set pieces' "zone", "on", "off": distances along the road
}

// A number for a message, without the trailing zeros of std::to_string.
std::string shownNumber(double v) {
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
  Expander(const json& doc, const std::string& source, const LevelDataReader& read)
      : doc_(doc), source_(source), read_(read) {}

  json run() {
    std::set<std::string> known = {"level", "name",  "width",     "rails",  "pieces",
                                   "zones", "props", "setPieces", "comment"};
    if (!doc_.is_object()) fail("a level file holds one JSON object");
    if (!doc_.contains("level") || !doc_["level"].is_number_integer())
      fail("missing field \"level\" (the level's number)");
    if (doc_["level"].get<std::int64_t>() < 1 || doc_["level"].get<std::int64_t>() > 999)
      fail("\"level\" must be a number from 1 to 999");
    level_ = doc_["level"].get<int>();
    std::string why;
    if (!loadKindsTable(read_, kinds_, why)) fail(why);
    for (const Section& s : kinds_.sections) known.insert(s.key);
    for (auto it = doc_.begin(); it != doc_.end(); ++it)
      if (!known.count(it.key())) fail("unknown field \"" + it.key() + "\"");
    settings_.width = number(doc_, "width", 10.0f, "");
    if (settings_.width < 3.0f || settings_.width > 40.0f) fail("\"width\" must lie in 3..40");
    if (doc_.contains("rails")) {
      if (!doc_["rails"].is_boolean()) fail("\"rails\" must be true or false");
      settings_.rails = doc_["rails"].get<bool>();
    }
    readPieces();
    layout_ = layTrack(pieces_, settings_);
    if (!layout_.complete) {
      const std::size_t at = layout_.pieceStart.size() - 1;
      failAt("piece " + std::to_string(at + 1) + " \"" + pieces_[at].text + "\"",
             "the track is longer than " + shownNumber(kMaxTrackLength) + " m or " +
                 std::to_string(kMaxTrackSections) + " sections by here");
    }
    path_ = pathOf(layout_);
    length_ = layout_.length();

    json children = json::array();
    children.push_back(track());
    children.push_back(startBarrier());
    children.push_back(posed(jsonObject("StartPoint"), lift(kStartDistance, 0, 1.0f),
                             at(kStartDistance).r, at(kStartDistance).u, at(kStartDistance).f));
    for (json& z : zones()) children.push_back(std::move(z));
    children.push_back(jsonObject("CatchZones", json::array(),
                                  catchZones(layout_, pieces_, kOrigin, kinds_.catchTag)));
    children.push_back(worldFloor(layout_, kOrigin, kinds_.catchTag));
    children.push_back(ground(layout_, kOrigin));
    children.push_back(jsonObject("Props", json::array(), props()));
    children.push_back(jsonObject("SetPieces", json::array(), setPieces()));
    for (const Section& s : kinds_.sections)
      if (doc_.contains(s.key)) section(s, children);
    json root = jsonObject("Level", json::array(), std::move(children));
    if (!lends_.empty()) root["lends"] = std::move(lends_);
    return root;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw Failure{"level " + (level_ ? std::to_string(level_) : std::string("?")) + ": " + what};
  }
  [[noreturn]] void failAt(const std::string& where, const std::string& what) const {
    fail(where + ": " + what);
  }

  // Read as a double and held to its range before it is narrowed: a float cannot hold 1e300.
  float number(const json& j, const std::string& key, float fallback, const std::string& where,
               const Range* range = nullptr) const {
    if (!j.contains(key)) return fallback;
    const std::string at = where.empty() ? "level" : where;
    if (!j[key].is_number()) failAt(at, "\"" + key + "\" must be a number");
    const double v = j[key].get<double>();
    const Range& r = range ? *range : rangeOf(key);
    if (!(v >= r.lo && v <= r.hi))
      failAt(at, "\"" + key + "\" = " + shownNumber(v) + " must lie in " + shownNumber(r.lo) +
                     ".." + shownNumber(r.hi));
    return static_cast<float>(v);
  }
  float required(const json& j, const std::string& key, const std::string& where,
                 const Range* range = nullptr) const {
    if (!j.contains(key)) failAt(where, "missing field \"" + key + "\"");
    return number(j, key, 0.0f, where, range);
  }
  // A distance along the road, which must lie on it.
  // With "piece": N, the distance counts from the start of the N-th piece (from 1), so what
  // stands on a piece moves with it when the pieces before it change.
  double distance(const json& j, const std::string& key, const std::string& where) const {
    double base = 0.0;
    if (j.contains("piece")) {
      if (!j["piece"].is_number_integer() || j["piece"].get<int>() < 1 ||
          j["piece"].get<std::size_t>() > pieces_.size())
        failAt(where,
               "\"piece\" must be a piece number from 1 to " + std::to_string(pieces_.size()));
      base = layout_.pieceStart[j["piece"].get<std::size_t>() - 1];
    }
    const double d = base + (j.contains("piece") && !j.contains(key)
                                 ? 0.0
                                 : static_cast<double>(required(j, key, where)));
    if (d < 0.0f) failAt(where, "\"" + key + "\" is before the track's start");
    if (d > length_)
      failAt(where, "\"" + key + "\" = " + std::to_string(static_cast<int>(d)) +
                        " m is past the track's end (" + std::to_string(static_cast<int>(length_)) +
                        " m)");
    return d;
  }

  void readPieces() {
    if (!doc_.contains("pieces") || !doc_["pieces"].is_array())
      fail("missing field \"pieces\" (a list of pieces)");
    const json& list = doc_["pieces"];
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string where = "piece " + std::to_string(i + 1);
      if (!list[i].is_string()) failAt(where, "a piece is a text such as \"straight length=40\"");
      texts_.push_back(list[i].get<std::string>());
    }
    // The Track component reads its pieces with the same function (and this call is what
    // links its registration into every program that loads scenes).
    std::size_t bad = 0;
    std::string why;
    if (!parsePieces(texts_, pieces_, bad, why))
      failAt("piece " + std::to_string(bad + 1) + " \"" + texts_[bad] + "\"", why);
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      const std::string where = "piece " + std::to_string(i + 1);
      auto p = &pieces_[i];
      const bool first = i == 0, last = i + 1 == list.size();
      if (first != (p->kind == PieceKind::Start))
        failAt(where + " \"" + p->text + "\"",
               first ? "a track begins with a start pad" : "only the first piece is a start pad");
      if (last != (p->kind == PieceKind::Finish))
        failAt(where + " \"" + p->text + "\"",
               last ? "a track ends with a finish pad" : "only the last piece is a finish pad");
    }
    if (pieces_.size() < 2) fail("a track needs at least a start and a finish");
    if (pieces_.front().length < kStartDistance + 8.0)
      failAt("piece 1 \"" + pieces_.front().text + "\"", "a start pad is at least 18 m long");
  }

  // Where things stand at a distance, in the level root's frame: the road is laid so that the
  // car's start point is the root's origin, as the start areas expect.
  Frame at(double d) const {
    const TrackSample s = path_.at(d);
    return {s.position + kOrigin, s.right, s.up, s.forward, s.halfWidth};
  }
  glm::vec3 lift(double d, float side, float height) const {
    const Frame fr = at(d);
    return fr.p + fr.r * side + fr.u * height;
  }

  json track() const {
    json o = jsonObject("Track", json::array({
                                     {{"type", "Track"},
                                      {"pieces", texts_},
                                      {"width", settings_.width},
                                      {"rails", settings_.rails},
                                      {"source", source_}},
                                     {{"type", "MeshRenderer"}, {"color", "#50565cff"}},
                                     {{"type", "MeshCollider"}, {"friction", 0.3}},
                                 }));
    o["position"] = jsonVec(kOrigin);
    return o;
  }

  // A wall across the road where the start pad begins: a car backing away from the start line
  // meets it instead of running off the end of the road into a catch zone.
  json startBarrier() const {
    const Frame fr = at(0.0);
    const glm::vec3 size{2.0f * fr.hw + 1.0f, 1.0f, 0.6f};
    json o = jsonObject("StartBarrier",
                        json::array({meshRenderer("box", size, "#c0392bff"),
                                     {{"type", "BoxCollider"}, {"size", jsonVec(size)}}}));
    return posed(std::move(o), fr.p + fr.u * (size.y * 0.5f) - fr.f * (size.z * 0.5f), fr.r, fr.u,
                 fr.f);
  }

  // The parts of `kind` placed from `j` (its distance, side, height and the kind's params).
  json place(const PlacedKind& kind, const json& j, const std::string& where,
             const std::string& name, const PlaceOptions& opt = {}) const {
    PlaceValues v;
    v.texts = kind.texts;
    v.texts["kind"] = kind.name;
    v.texts["name"] = name;
    for (const KindParam& p : kind.params) {
      if (p.text) {
        if (j.contains(p.name) && !j[p.name].is_string())
          failAt(where, "\"" + p.name + "\" must be text");
        v.texts[p.name] = j.value(p.name, p.textFallback);
        continue;
      }
      const Range r{"", p.lo, p.hi};
      v.numbers[p.name] = p.required ? required(j, p.name, where, &r)
                                     : number(j, p.name, static_cast<float>(p.fallback), where, &r);
    }
    json out = json::array();
    std::string why;
    if (kind.anchor == Anchor::None) {
      if (!placeParts(kind.prefab, v, nullptr, out, why)) failAt(where, why);
      return out;
    }
    const double d = opt.at ? *opt.at : distance(j, opt.key, where);
    const Frame fr = at(d);
    double side = opt.distanceOnly ? 0.0f : number(j, "side", 0.0f, where);
    const double height = opt.distanceOnly
                              ? kind.height
                              : number(j, "height", static_cast<float>(kind.height), where);
    v.numbers["hw"] = fr.hw;
    v.numbers["height"] = height;
    if (side == 0.0) side = formula(kind.side, v, where);
    v.numbers["side"] = side;
    v.numbers["sign"] = side < 0.0 ? -1.0 : 1.0;
    if (kind.anchor == Anchor::Across) v.numbers["span"] = 2.0 * fr.hw + 1.0;
    if (kind.anchor == Anchor::Edge) {
      const double edge = v.numbers["sign"] * (fr.hw + kind.edgeGap);
      v.numbers["edge"] = edge;
      v.numbers["bar"] = std::abs(side - edge);
      v.numbers["barMid"] = (edge - side) * 0.5;
    }
    if (!kind.size.empty()) {
      glm::dvec3 size;
      for (int k = 0; k < 3; ++k)
        size[k] = formula(kind.size[static_cast<std::size_t>(k)], v, where);
      if (opt.size) {
        const json& s = *opt.size;
        auto edge = [&](std::size_t k) {
          return s[k].is_number() && s[k].get<double>() > 0 && s[k].get<double>() <= kMaxZoneSize;
        };
        if (!s.is_array() || s.size() != 3 || !edge(0) || !edge(1) || !edge(2))
          failAt(where, "\"size\" must be three numbers in 0.." + shownNumber(kMaxZoneSize));
        size = {s[0].get<float>(), s[1].get<float>(), s[2].get<float>()};
      }
      v.numbers["sx"] = size.x, v.numbers["sy"] = size.y, v.numbers["sz"] = size.z;
    }
    const PlaceFrame frame{fr.p + fr.r * static_cast<float>(side), fr.r, fr.u, fr.f};
    if (!placeParts(kind.prefab, v, &frame, out, why)) failAt(where, why);
    return out;
  }
  double formula(const std::string& text, const PlaceValues& v, const std::string& where) const {
    double out = 0.0;
    std::string why;
    if (!evaluateFormula(text, v.numbers, out, why)) failAt(where, why);
    return out;
  }

  // The allowed keys of a zone or a prop entry: its place and the kind's own params.
  void checkKeys(const json& j, const PlacedKind& kind, std::set<std::string> allowed,
                 const std::string& where) const {
    for (const KindParam& p : kind.params) allowed.insert(p.name);
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!allowed.count(it.key())) failAt(where, "unknown field \"" + it.key() + "\"");
  }

  std::vector<json> zones() {
    struct Entry {
      double d;
      std::size_t index;
      const PlacedKind* kind;
      std::string tag;
      const json* entry;
    };
    std::vector<Entry> entries;
    const json none = json::array();
    const json& list = doc_.contains("zones") ? doc_["zones"] : none;
    if (!list.is_array()) fail("\"zones\" must be a list");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const json& z = list[i];
      std::string where = "zone " + std::to_string(i + 1);
      if (!z.is_object()) failAt(where, "a zone is an object with \"tag\" and \"at\"");
      if (!z.contains("tag") || !z["tag"].is_string()) failAt(where, "missing field \"tag\"");
      const std::string tag = z["tag"].get<std::string>();
      where += " (" + tag + ")";
      const auto kind = kinds_.zones.find(tag);
      if (kind == kinds_.zones.end()) {
        checkKeys(z, {}, {"tag", "at", "piece", "side", "height", "size", "comment"}, where);
        failAt(where, "unknown zone tag \"" + tag + "\"");
      }
      checkKeys(z, kind->second, {"tag", "at", "piece", "side", "height", "size", "comment"},
                where);
      entries.push_back({distance(z, "at", where), i, &kind->second, tag, &z});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.d < b.d; });
    std::map<std::string, int> counts;
    std::vector<json> out;
    for (const Entry& e : entries) {
      const std::string where = "zone " + std::to_string(e.index + 1) + " (" + e.tag + ")";
      const int n = ++counts[e.tag];
      const std::string name = e.kind->name + (n > 1 || e.kind->numbered ? std::to_string(n) : "");
      PlaceOptions opt;
      opt.at = &e.d;
      if (e.entry->contains("size")) opt.size = &(*e.entry)["size"];
      for (json& o : place(*e.kind, *e.entry, where, name, opt)) out.push_back(std::move(o));
    }
    for (const auto& [tag, message] : kinds_.requiredZones)
      if (counts[tag] < 1) fail(message);
    // The zones that come from the track itself (the half-way marker, the finish).
    for (const TrackZone& z : kinds_.trackZones) {
      const double d = z.at == "middle"
                           ? length_ * 0.5
                           : layout_.pieceStart.back() + std::min(8.0, pieces_.back().length * 0.5);
      PlaceOptions opt;
      opt.at = &d;
      opt.distanceOnly = true;
      for (json& o : place(*z.kind, json::object(), z.kind->name, z.kind->name, opt))
        out.push_back(std::move(o));
    }
    return out;
  }

  json props() const {
    json out = json::array();
    if (!doc_.contains("props")) return out;
    const json& list = doc_["props"];
    if (!list.is_array()) fail("\"props\" must be a list");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const json& j = list[i];
      std::string where = "prop " + std::to_string(i + 1);
      if (!j.is_object() || !j.contains("kind") || !j["kind"].is_string())
        failAt(where, "missing field \"kind\"");
      const std::string kind = j["kind"].get<std::string>();
      where += " (" + kind + ")";
      const auto k = kinds_.props.find(kind);
      if (k == kinds_.props.end()) failAt(where, "unknown prop kind \"" + kind + "\"");
      checkKeys(j, k->second, {"kind", "at", "piece", "side", "height", "comment"}, where);
      for (json& o : place(k->second, j, where, kind + std::to_string(i + 1)))
        out.push_back(std::move(o));
    }
    return out;
  }

  json setPieces() {
    json out = json::array();
    if (!doc_.contains("setPieces")) return out;
    const json& sp = doc_["setPieces"];
    if (!sp.is_object()) fail("\"setPieces\" must be an object");
    std::string names;
    for (const SetPiece& p : kinds_.setPieces) names += (names.empty() ? "" : ", ") + p.key;
    for (auto it = sp.begin(); it != sp.end(); ++it) {
      bool known = it.key() == "comment";
      for (const SetPiece& p : kinds_.setPieces) known = known || p.key == it.key();
      if (!known) failAt("set piece \"" + it.key() + "\"", "unknown set piece (" + names + ")");
    }
    for (const SetPiece& p : kinds_.setPieces) {
      if (!sp.contains(p.key)) continue;
      const json& a = sp[p.key];
      const std::string where = "set piece " + p.key;
      if (!a.is_object()) failAt(where, "expected an object with \"at\"");
      for (const SetPieceStep& s : p.steps) step(s, a, where, out);
    }
    return out;
  }

  void step(const SetPieceStep& s, const json& a, const std::string& where, json& out) {
    json parts = json::array();
    auto add = [&](json list) {
      for (json& o : list) parts.push_back(std::move(o));
    };
    if (!s.each.empty()) {
      if (a.contains(s.each)) {
        if (!a[s.each].is_array()) failAt(where, "\"" + s.each + "\" must be a list");
        for (std::size_t k = 0; k < a[s.each].size(); ++k) {
          const std::string at = where + " " + s.label + " " + std::to_string(k + 1);
          const json& e = a[s.each][k];
          if (!e.is_object()) failAt(at, "expected an object with \"at\"");
          add(place(*s.kind, e, at, s.name + std::to_string(k + 1)));
        }
      }
    } else if (!s.from.empty()) {
      if (!a.contains(s.from)) return;  // an optional part of the set piece
      const std::string at = where + " " + s.from;
      if (!a[s.from].is_object()) failAt(at, "expected an object with \"at\"");
      add(place(*s.kind, a[s.from], at, s.name));
    } else {
      PlaceOptions opt;
      opt.key = s.at;
      opt.distanceOnly = s.zone;
      if (!s.after.empty() && distance(a, s.at, where) <= distance(a, s.after, where))
        failAt(where, "\"" + s.at + "\" must come after \"" + s.after + "\"");
      add(place(*s.kind, a, where, s.name, opt));
    }
    if (!s.group.empty()) {
      json g = jsonObject(s.group, json::array(), std::move(parts));
      if (!s.groupActive) g["active"] = false;
      out.push_back(std::move(g));
    } else {
      for (json& o : parts) out.push_back(std::move(o));
    }
    for (const json& c : s.lends) lends_.push_back(c);
  }

  void section(const Section& s, json& children) const {
    const json& m = doc_[s.key];
    if (!m.is_object()) failAt(s.key, s.shape);
    checkKeys(m, *s.kind, {"comment"}, s.key);
    PlaceValues v;
    for (const KindParam& p : s.kind->params) {
      const Range r{"", p.lo, p.hi};
      v.numbers[p.name] = p.required ? required(m, p.name, s.key, &r)
                                     : number(m, p.name, static_cast<float>(p.fallback), s.key, &r);
    }
    if (!s.check.empty() && formula(s.check, v, s.key) == 0.0) failAt(s.key, s.checkMessage);
    for (json& o : place(*s.kind, m, s.key, s.kind->name)) children.push_back(std::move(o));
  }

  const json& doc_;
  std::string source_;
  const LevelDataReader& read_;
  int level_ = 0;
  TrackSettings settings_;
  std::vector<TrackPiece> pieces_;
  std::vector<std::string> texts_;
  TrackLayout layout_;
  TrackPath path_;
  double length_ = 0.0;
  KindsTable kinds_;
  json lends_ = json::array();
};

}  // namespace

bool expandLevelFile(const std::filesystem::path& file, json& out, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return false;
  }
  json doc;
  try {
    doc = json::parse(in);
  } catch (const json::parse_error& e) {
    error = std::string("not valid JSON (") + e.what() + ")";
    return false;
  }
  const std::filesystem::path dir = file.parent_path();
  const LevelDataReader read = [&dir](const std::string& name, json& data, std::string& why) {
    std::ifstream f(dir / name, std::ios::binary);
    if (!f) {
      why = "cannot be read";
      return false;
    }
    try {
      data = json::parse(f);
      return true;
    } catch (const json::parse_error& e) {
      why = std::string("is not valid JSON (") + e.what() + ")";
      return false;
    }
  };
  return expandLevel(doc, file.filename().string(), read, out, error);
}

bool expandLevel(const json& doc, const std::string& source, const LevelDataReader& read, json& out,
                 std::string& error) {
  try {
    Expander x(doc, source, read);
    out = x.run();
    return true;
  } catch (const Failure& f) {
    error = f.what;
    return false;
  } catch (const json::exception& e) {
    error = e.what();
    return false;
  }
}

}  // namespace platform
