// SPDX-License-Identifier: MIT
// Expanding a level file into the objects of its level root. Everything is placed from the
// track's own layout, so moving a piece moves what stands on it.
#include "platform/scene/level_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <set>
#include <sstream>

#include "platform/engine/transform.h"
#include "platform/track/track.h"

namespace platform {

using json = nlohmann::json;

namespace {

constexpr float kCatchBelow = 2.5f;    // catch zones start this far under the road
constexpr float kCatchBeside = 14.0f;  // and reach this far past its edges
constexpr float kCatchDepth = 10.0f;
constexpr float kCatchSpan = 12.0f;  // metres of road per catch zone
// Where the road runs straight and level a zone may reach this far: every zone is a body in the
// physics world's broadphase, and the catch zones are most of a level's bodies.
constexpr float kCatchLongSpan = 48.0f;
constexpr float kFloorBelow = 40.0f;  // the world floor, under the lowest road
constexpr float kGroundBelow = 15.0f;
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
struct Range {
  const char* key;
  double lo, hi;
};
constexpr Range kRanges[] = {
    {"width", 3, 40}, {"side", -100, 100}, {"height", -50, 100},
    {"speed", 0, 10}, {"travel", 0, 30},   {"at", -kMaxTrackLength, kMaxTrackLength},
};
constexpr Range kDistanceRange{"", -kMaxTrackLength, kMaxTrackLength};
constexpr double kMaxZoneSize = 200.0;

const Range& rangeOf(const char* key) {
  for (const Range& r : kRanges)
    if (std::string_view(r.key) == key) return r;
  return kDistanceRange;  // the set pieces' "zone", "on", "off": distances along the road
}

// A number for a message, without the trailing zeros of std::to_string.
std::string shownNumber(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

json vec(const glm::vec3& v) { return json::array({v.x, v.y, v.z}); }

json euler(const Frame& fr) {
  return vec(quatToEuler(glm::quat_cast(glm::mat3(fr.r, fr.u, fr.f))));
}

json component(const char* type, json fields = json::object()) {
  fields["type"] = type;
  return fields;
}

json object(const std::string& name, json components = json::array(),
            json children = json::array()) {
  json o = {{"name", name}};
  if (!components.empty()) o["components"] = std::move(components);
  if (!children.empty()) o["children"] = std::move(children);
  return o;
}

json mesh(const char* shape, const glm::vec3& size, const char* colour) {
  return component("MeshRenderer", {{"shape", shape}, {"size", vec(size)}, {"color", colour}});
}

// Flames over a fire hazard of that size (a particle effect rising from its floor).
json flames(const glm::vec3& size) {
  json o = object("Flames",
                  json::array({component("ParticleEmitter",
                                         {{"kind", "fire"},
                                          {"rate", 20.0f * std::max(1.0f, size.x * size.z / 4.0f)},
                                          {"lifetime", 1.1},
                                          {"size", 1.2},
                                          {"velocity", vec({0, 2.2f, 0})},
                                          {"spread", 0.35},
                                          {"area", vec({size.x, 0.2f, size.z})}})}));
  o["position"] = vec({0, -size.y * 0.5f, 0});
  return o;
}

json trigger(const glm::vec3& size) {
  return component("BoxCollider", {{"isTrigger", true}, {"size", vec(size)}});
}

json placed(json o, const glm::vec3& p, const Frame& fr) {
  o["position"] = vec(p);
  o["rotation"] = euler(fr);
  return o;
}

class Expander {
 public:
  Expander(const json& doc, const std::string& source) : doc_(doc), source_(source) {}

  json run() {
    static const std::set<std::string> known = {"level", "name",  "width",     "rails",  "pieces",
                                                "zones", "props", "setPieces", "medals", "comment"};
    if (!doc_.is_object()) fail("a level file holds one JSON object");
    if (!doc_.contains("level") || !doc_["level"].is_number_integer())
      fail("missing field \"level\" (the level's number)");
    if (doc_["level"].get<std::int64_t>() < 1 || doc_["level"].get<std::int64_t>() > 999)
      fail("\"level\" must be a number from 1 to 999");
    level_ = doc_["level"].get<int>();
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
    children.push_back(
        placed(object("StartPoint"), lift(kStartDistance, 0, 1.0f), at(kStartDistance)));
    for (json& z : zones()) children.push_back(std::move(z));
    children.push_back(object("CatchZones", json::array(), catchZones()));
    children.push_back(worldFloor());
    children.push_back(ground());
    children.push_back(object("Props", json::array(), props()));
    children.push_back(object("SetPieces", json::array(), setPieces()));
    if (doc_.contains("medals")) children.push_back(medals());
    return object("Level", json::array(), std::move(children));
  }

 private:
  // The medal targets (seconds of the run clock) and the autopilot's time they came from.
  json medals() const {
    const json& m = doc_["medals"];
    const std::string where = "medals";
    if (!m.is_object()) failAt(where, "must be an object of par, gold, silver and bronze");
    for (auto it = m.begin(); it != m.end(); ++it)
      if (!std::set<std::string>{"par", "gold", "silver", "bronze", "comment"}.count(it.key()))
        failAt(where, "unknown field \"" + it.key() + "\"");
    const float par = required(m, "par", where), gold = required(m, "gold", where),
                silver = required(m, "silver", where), bronze = required(m, "bronze", where);
    if (!(par > 0.0f && gold > 0.0f && gold < silver && silver < bronze))
      failAt(where, "needs par > 0 and 0 < gold < silver < bronze");
    return object("Medals",
                  json::array({component(
                      "LevelMedals",
                      {{"par", par}, {"gold", gold}, {"silver", silver}, {"bronze", bronze}})}));
  }

  [[noreturn]] void fail(const std::string& what) const {
    throw Failure{"level " + (level_ ? std::to_string(level_) : std::string("?")) + ": " + what};
  }
  [[noreturn]] void failAt(const std::string& where, const std::string& what) const {
    fail(where + ": " + what);
  }

  // Read as a double and held to its range before it is narrowed: a float cannot hold 1e300.
  float number(const json& j, const char* key, float fallback, const std::string& where) const {
    if (!j.contains(key)) return fallback;
    const std::string at = where.empty() ? "level" : where;
    if (!j[key].is_number()) failAt(at, "\"" + std::string(key) + "\" must be a number");
    const double v = j[key].get<double>();
    const Range& r = rangeOf(key);
    if (!(v >= r.lo && v <= r.hi))
      failAt(at, "\"" + std::string(key) + "\" = " + shownNumber(v) + " must lie in " +
                     shownNumber(r.lo) + ".." + shownNumber(r.hi));
    return static_cast<float>(v);
  }
  float required(const json& j, const char* key, const std::string& where) const {
    if (!j.contains(key)) failAt(where, "missing field \"" + std::string(key) + "\"");
    return number(j, key, 0.0f, where);
  }
  // A distance along the road, which must lie on it.
  // With "piece": N, the distance counts from the start of the N-th piece (from 1), so what
  // stands on a piece moves with it when the pieces before it change.
  double distance(const json& j, const char* key, const std::string& where) const {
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
    if (d < 0.0f) failAt(where, "\"" + std::string(key) + "\" is before the track's start");
    if (d > length_)
      failAt(where, "\"" + std::string(key) + "\" = " + std::to_string(static_cast<int>(d)) +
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
    json o = object("Track", json::array({
                                 component("Track", {{"pieces", texts_},
                                                     {"width", settings_.width},
                                                     {"rails", settings_.rails},
                                                     {"source", source_}}),
                                 component("MeshRenderer", {{"color", "#50565cff"}}),
                                 component("MeshCollider", {{"friction", 0.3}}),
                             }));
    o["position"] = vec(kOrigin);
    return o;
  }

  // A wall across the road where the start pad begins: a car backing away from the start line
  // meets it instead of running off the end of the road into a catch zone.
  json startBarrier() const {
    const Frame fr = at(0.0);
    const glm::vec3 size{2.0f * fr.hw + 1.0f, 1.0f, 0.6f};
    json o = object("StartBarrier", json::array({mesh("box", size, "#c0392bff"),
                                                 component("BoxCollider", {{"size", vec(size)}})}));
    return placed(std::move(o), fr.p + fr.u * (size.y * 0.5f) - fr.f * (size.z * 0.5f), fr);
  }

  // A gate across the road (a zone the car drives through) or a smaller zone on it. A gate is
  // drawn as an arch over the road (a box as wide as the road would hide it), a small zone as
  // its box. A zone with no colour is a trigger the player is not meant to see (what it sets
  // off shows instead: flames, blocks, a waterfall).
  json zone(const std::string& name, const std::string& tag, double d, float side, float height,
            const glm::vec3& size, const char* colour) const {
    json comps = json::array();
    const bool gate = size.x > 2 * at(d).hw;
    if (!gate && colour) comps.push_back(mesh("box", size, colour));
    comps.push_back(trigger(size));
    json o = object(name, std::move(comps));
    o["tag"] = tag;
    if (gate && colour) o["children"] = arch(size, height, colour);
    return placed(std::move(o), lift(d, side, height), at(d));
  }

  // Two posts at the road's edges and a bar over it, standing on the road below a zone's centre.
  // The bar is high enough for the chase camera (about 3 m over the road) to pass well under it.
  static json arch(const glm::vec3& size, float height, const char* colour) {
    const std::string solid = std::string(colour).substr(0, 7) + "ff";
    return frame(size.x * 0.5f, -height, 5.0f - height, solid.c_str());
  }

  // A grey bar across the road's frame from `from` to `to` (metres to the right of the middle)
  // at `up` over the road, `section` high and deep: what holds a prop beside the road.
  static json fromEdge(const std::string& name, const Frame& fr, float from, float to, float up,
                       glm::vec2 section) {
    return placed(object(name, json::array({mesh("box", {std::abs(to - from), section.x, section.y},
                                                 "#7f8c8dff")})),
                  fr.p + fr.r * ((from + to) * 0.5f) + fr.u * up, fr);
  }

  // Posts at ±`half` across standing from `bottom` to `top` (in the frame of what they hold up)
  // and a bar joining them at `top`.
  static json frame(float half, float bottom, float top, const char* colour = "#7f8c8dff") {
    json parts = json::array();
    for (float x : {-half, half}) {
      json post = object("Post", json::array({mesh("box", {0.3f, top - bottom, 0.3f}, colour)}));
      post["position"] = vec({x, (top + bottom) * 0.5f, 0.0f});
      parts.push_back(std::move(post));
    }
    json bar = object("Bar", json::array({mesh("box", {2 * half + 0.3f, 0.35f, 0.3f}, colour)}));
    bar["position"] = vec({0.0f, top, 0.0f});
    parts.push_back(std::move(bar));
    return parts;
  }

  std::vector<json> zones() {
    struct Kind {
      const char* tag;
      const char* name;
      float height, w, h, d;  // w 0: across the road
      const char* colour;     // none: a trigger the player does not see
    };
    static const Kind kinds[] = {
        {"SavePoint", "SavePoint", 1.0f, 0, 3.0f, 1.0f, "#3498db55"},
        {"Diamonds", "Diamond", 1.0f, 1.2f, 1.2f, 1.2f, "#1abc9cff"},
        {"fire", "FireZone", 1.0f, 2.0f, 2.0f, 4.0f, nullptr},
        {"GameOver", "CrashZone", 1.5f, 0, 3.0f, 4.0f, nullptr},
        {"Anim", "AnimZone", 2.0f, 0, 4.0f, 1.0f, nullptr},
        {"WaterEffect", "WaterZone", 2.0f, 0, 4.0f, 1.0f, nullptr},
        {"UseNitro", "NitroOn", 2.0f, 0, 4.0f, 1.0f, "#f39c1244"},
        {"NotUseNitro", "NitroOff", 2.0f, 0, 4.0f, 1.0f, nullptr},
        {"StuntStart", "StuntMarker", 1.5f, 0, 3.0f, 1.0f, "#e74c3c44"},
    };
    struct Entry {
      double d;
      std::size_t index;
      const Kind* kind;
      json entry;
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
      for (auto it = z.begin(); it != z.end(); ++it)
        if (!std::set<std::string>{"tag", "at", "piece", "side", "height", "size", "comment"}.count(
                it.key()))
          failAt(where, "unknown field \"" + it.key() + "\"");
      const Kind* kind = nullptr;
      for (const Kind& k : kinds)
        if (tag == k.tag) kind = &k;
      if (!kind) failAt(where, "unknown zone tag \"" + tag + "\"");
      entries.push_back({distance(z, "at", where), i, kind, z});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.d < b.d; });
    std::map<std::string, int> counts;
    std::vector<json> out;
    for (const Entry& e : entries) {
      const std::string where = "zone " + std::to_string(e.index + 1) + " (" + e.kind->tag + ")";
      const Frame fr = at(e.d);
      glm::vec3 size(e.kind->w > 0 ? e.kind->w : 2 * fr.hw + 1.0f, e.kind->h, e.kind->d);
      if (e.entry.contains("size")) {
        const json& s = e.entry["size"];
        auto edge = [&](std::size_t k) {
          return s[k].is_number() && s[k].get<double>() > 0 && s[k].get<double>() <= kMaxZoneSize;
        };
        if (!s.is_array() || s.size() != 3 || !edge(0) || !edge(1) || !edge(2))
          failAt(where, "\"size\" must be three numbers in 0.." + shownNumber(kMaxZoneSize));
        size = {s[0].get<float>(), s[1].get<float>(), s[2].get<float>()};
      }
      const int n = ++counts[e.kind->tag];
      const std::string name =
          std::string(e.kind->name) +
          (n > 1 || std::string(e.kind->tag) == "Diamonds" ? std::to_string(n) : "");
      json o = zone(name, e.kind->tag, e.d, number(e.entry, "side", 0.0f, where),
                    number(e.entry, "height", e.kind->height, where), size, e.kind->colour);
      if (!o.contains("children")) o["children"] = json::array();
      if (std::string(e.kind->tag) ==
          "SavePoint")  // the marker is the first child (shown once passed)
        o["children"].insert(o["children"].begin(), [&] {
          json m =
              object("Marker", json::array({mesh("cylinder", {0.6f, 3.0f, 0.6f}, "#3498dbff"),
                                            component("RotateCheckpoint", {{"rotateY", true}})}));
          m["active"] = false;
          m["position"] = vec({size.x * 0.5f + 0.5f, 0.0f, 0.0f});
          return m;
        }());
      if (std::string(e.kind->tag) == "Diamonds") {
        // The gem spins, its zone stands still: a zone turned every frame is rebuilt in the
        // physics world every step, and a pickup's box catches the car all the same.
        json gem = object("Gem", json::array());
        for (auto it = o["components"].begin(); it != o["components"].end();)
          if ((*it)["type"] == "MeshRenderer") {
            gem["components"].push_back(*it);
            it = o["components"].erase(it);
          } else {
            ++it;
          }
        gem["components"].push_back(component("RotateCheckpoint", {{"rotateY", true}}));
        o["children"].push_back(std::move(gem));
      }
      if (std::string(e.kind->tag) == "fire") o["children"].push_back(flames(size));
      out.push_back(std::move(o));
    }
    if (counts["SavePoint"] < 1) fail("a level needs save points (zones with tag \"SavePoint\")");
    // The half-way marker and the finish come from the track itself.
    out.push_back(zone("Half", "half", length_ * 0.5, 0, 1.5f, {2 * at(length_ * 0.5).hw + 1, 3, 1},
                       "#f1c40f33"));
    const double finish = layout_.pieceStart.back() + std::min(8.0, pieces_.back().length * 0.5);
    out.push_back(
        zone("Finish", "Finish", finish, 0, 2.0f, {2 * at(finish).hw + 1, 4, 2}, "#ecf0f1aa"));
    return out;
  }

  float lowest() const {
    float y = 1e9f;
    for (const TrackSection& s : layout_.sections) y = std::min(y, s.position.y);
    return y;
  }

  // Boxes under and beside the road, about kCatchSpan metres each, so a car that leaves the
  // road anywhere costs a life rather than falling for ever. Upside-down road (a loop's top)
  // gets none: its zone would stand in the road below; a loop's footprint gets one of its own.
  // Whether the section `to` may share a catch zone with `from`.
  static bool within(const TrackSection& from, const TrackSection& to) {
    const double run = to.distance - from.distance;
    if (run < kCatchSpan) return true;
    const bool straight = glm::dot(from.forward, to.forward) > 0.9994f &&  // about 2 degrees
                          std::abs(to.position.y - from.position.y) < 0.5f &&
                          std::abs(to.halfWidth - from.halfWidth) < 0.01f;
    return straight && run < kCatchLongSpan;
  }

  json catchZones() const {
    json out = json::array();
    const auto& s = layout_.sections;
    auto add = [&](const glm::vec3& centre, const glm::vec3& forward, const glm::vec3& size) {
      glm::vec3 f(forward.x, 0.0f, forward.z);
      f = glm::length(f) > 1e-4f ? glm::normalize(f) : glm::vec3(0, 0, 1);
      const Frame fr{centre, glm::normalize(glm::cross(glm::vec3(0, 1, 0), f)), {0, 1, 0}, f, 0};
      json o = object("Catch" + std::to_string(out.size() + 1), json::array({trigger(size)}));
      o["tag"] = "GameOver";
      out.push_back(placed(std::move(o), centre + kOrigin, fr));
    };
    std::size_t i = 0;
    while (i + 1 < s.size()) {
      const PieceKind kind = pieces_[static_cast<std::size_t>(s[i + 1].piece)].kind;
      if (kind == PieceKind::Loop) {
        const std::size_t first = i;
        while (i + 1 < s.size() &&
               pieces_[static_cast<std::size_t>(s[i + 1].piece)].kind == PieceKind::Loop)
          ++i;
        // The loop's footprint in its own frame (ahead, across), from its lowest point down.
        const glm::vec3 f = s[first].forward, r = glm::normalize(glm::cross(glm::vec3(0, 1, 0), f));
        const glm::vec3 o = s[first].position;
        float aheadLo = 0, aheadHi = 0, acrossLo = 0, acrossHi = 0, low = o.y;
        for (std::size_t k = first; k <= i; ++k) {
          const glm::vec3 d = s[k].position - o;
          aheadLo = std::min(aheadLo, glm::dot(d, f)), aheadHi = std::max(aheadHi, glm::dot(d, f));
          acrossLo = std::min(acrossLo, glm::dot(d, r)),
          acrossHi = std::max(acrossHi, glm::dot(d, r));
          low = std::min(low, s[k].position.y);
        }
        const float margin = s[first].halfWidth + kCatchBeside;
        const glm::vec3 mid =
            o + f * ((aheadLo + aheadHi) * 0.5f) + r * ((acrossLo + acrossHi) * 0.5f);
        add({mid.x, low - kCatchBelow - kCatchDepth * 0.5f, mid.z}, f,
            {acrossHi - acrossLo + 2 * margin, kCatchDepth, aheadHi - aheadLo + 6.0f});
        continue;
      }
      const std::size_t first = i;
      float low = 1e9f, hw = 0.0f;
      do {
        const TrackSection& x = s[i];
        const glm::vec3 r = glm::normalize(glm::cross(x.up, x.forward));
        const float rise = x.wallBank > 0.0f ? 0.0f : std::abs(r.y) * x.halfWidth;
        low = std::min(low, x.position.y - rise);
        hw = std::max(hw, x.halfWidth);
        ++i;
      } while (i + 1 < s.size() && within(s[first], s[i]) &&
               pieces_[static_cast<std::size_t>(s[i + 1].piece)].kind != PieceKind::Loop);
      low = std::min(low, s[i].position.y);
      const glm::vec3 a = s[first].position, b = s[i].position;
      glm::vec3 f(b.x - a.x, 0.0f, b.z - a.z);
      const float len = glm::length(f);
      if (len < 1e-3f) f = s[first].forward;
      const glm::vec3 mid = (a + b) * 0.5f;
      add({mid.x, low - kCatchBelow - kCatchDepth * 0.5f, mid.z}, f,
          {2 * (hw + kCatchBeside), kCatchDepth, len + 3.0f});
    }
    return out;
  }

  glm::vec3 middle() const {
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const TrackSection& s : layout_.sections)
      lo = glm::min(lo, s.position), hi = glm::max(hi, s.position);
    return (lo + hi) * 0.5f + kOrigin;
  }
  float extent() const {
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const TrackSection& s : layout_.sections)
      lo = glm::min(lo, s.position), hi = glm::max(hi, s.position);
    return std::max(hi.x - lo.x, hi.z - lo.z);
  }

  json worldFloor() const {
    const glm::vec3 m = middle();
    const float size = extent() + 4000.0f;
    json o = object("WorldFloor", json::array({trigger({size, 10.0f, size})}));
    o["tag"] = "GameOver";
    o["position"] = vec({m.x, lowest() - kFloorBelow, m.z});
    return o;
  }

  json ground() const {
    const glm::vec3 m = middle();
    const float size = extent() + 600.0f;
    json g = mesh("plane", {size, 1.0f, size}, "#5f8a48ff");
    g["texture"] = "grass";
    json o = object("Ground", json::array({std::move(g)}));
    o["position"] = vec({m.x, lowest() - kGroundBelow, m.z});
    return o;
  }

  struct Place {
    double d;
    float side, height;
    Frame fr;
    glm::vec3 p;
  };
  Place place(const json& j, const std::string& where, float height, const char* key = "at") const {
    if (!j.is_object()) failAt(where, "expected an object with \"" + std::string(key) + "\"");
    Place pl;
    pl.d = distance(j, key, where);
    pl.side = number(j, "side", 0.0f, where);
    pl.height = number(j, "height", height, where);
    pl.fr = at(pl.d);
    pl.p = pl.fr.p + pl.fr.r * pl.side + pl.fr.u * pl.height;
    return pl;
  }

  static json kinematic() { return component("Rigidbody", {{"isKinematic", true}, {"mass", 500}}); }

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
      for (auto it = j.begin(); it != j.end(); ++it)
        if (!std::set<std::string>{"kind", "at", "piece", "side", "height", "target", "speed",
                                   "comment"}
                 .count(it.key()))
          failAt(where, "unknown field \"" + it.key() + "\"");
      const std::string name = kind + std::to_string(i + 1);
      if (kind == "SkyboxRoataton" || kind == "camera_follow") {
        json o = object(name, json::array({component(kind.c_str())}));
        if (kind == "camera_follow") {  // a beacon riding on the car's roof
          json beacon =
              object("Beacon", json::array({mesh("sphere", {0.25f, 0.25f, 0.25f}, "#f1c40fff")}));
          beacon["position"] = vec({0.0f, 1.05f, -0.3f});
          o["children"] = json::array({std::move(beacon)});
        }
        out.push_back(std::move(o));
        continue;
      }
      if (kind == "TransformFollower") {
        const std::string target = j.value("target", "Cars/Car1");
        // A small drone keeping station ahead of the car and off to one side: behind it, it
        // would hang between the chase camera and the car.
        out.push_back(
            object(name, json::array({mesh("sphere", {0.35f, 0.35f, 0.35f}, "#d6eaf8ff"),
                                      component("TransformFollower",
                                                {{"target", target},
                                                 {"offsetPosition", json::array({2.2, 2.4, 3.0})},
                                                 {"lookAt", true}})})));
        continue;
      }
      const Place pl = place(j, where, kind == "MovingArrows" ? 1.2f : 0.0f);
      if (kind == "Rotate1" || kind == "Rotate2") {
        // A windmill bar turning across the road's edge: it knocks a car that hugs that side.
        const float s = pl.side != 0.0f ? pl.side : pl.fr.hw + 1.0f;
        json o = object(name, json::array({mesh("box", {7.0f, 0.5f, 0.5f}, "#c0392bff"),
                                           component("BoxCollider", {{"size", vec({7, 0.5, 0.5})}}),
                                           kinematic(), component(kind.c_str())}));
        const glm::vec3 p = pl.fr.p + pl.fr.r * s + pl.fr.u * (pl.height > 0 ? pl.height : 2.6f);
        out.push_back(placed(std::move(o), p, pl.fr));
        out.push_back(placed(
            object(name + "Post", json::array({mesh("cylinder", {0.4f, 2.6f, 0.4f}, "#7f8c8dff")})),
            pl.fr.p + pl.fr.r * (s + (s > 0 ? 0.6f : -0.6f)) + pl.fr.u * 1.3f, pl.fr));
      } else if (kind == "FanPhysiceBased" || kind == "FanPhysiceBased1") {
        // A blade turning flat at wheel height from beside the road, sweeping its outer lane.
        const float s = pl.side != 0.0f ? pl.side : pl.fr.hw + 1.5f;
        json o =
            object(name, json::array({mesh("box", {5.5f, 0.8f, 0.6f}, "#e74c3cff"),
                                      component("BoxCollider", {{"size", vec({5.5, 0.8, 0.6})}}),
                                      kinematic(), component(kind.c_str())}));
        out.push_back(placed(std::move(o), pl.fr.p + pl.fr.r * s + pl.fr.u * 0.5f, pl.fr));
        // The hub it turns on, held from the deck's side by a bracket under the blade's sweep:
        // without them the blade turned in the air beside the road.
        const float edge = s < 0.0f ? -pl.fr.hw : pl.fr.hw;
        if (std::abs(s) > std::abs(edge) + 0.3f) {
          out.push_back(
              placed(object(name + "Hub",
                            json::array({mesh("cylinder", {0.4f, 1.3f, 0.4f}, "#7f8c8dff")})),
                     pl.fr.p + pl.fr.r * s + pl.fr.u * -0.05f, pl.fr));
          out.push_back(fromEdge(name + "Bracket", pl.fr, edge, s, -0.45f, {0.3f, 0.5f}));
        }
      } else if (kind == "DumbleRotated" || kind == "DumbleRotated1") {
        // A dumbbell wheeling over beside the road.
        const float s = pl.side != 0.0f ? pl.side : pl.fr.hw + 2.5f;
        json o = object(
            name,
            json::array({mesh("box", {0.3f, 4.0f, 0.3f}, "#7f8c8dff"), component(kind.c_str())}),
            json::array(
                {[] {
                   json b = object("BellTop",
                                   json::array({mesh("sphere", {1.2f, 1.2f, 1.2f}, "#2c3e50ff")}));
                   b["position"] = vec({0, 2, 0});
                   return b;
                 }(),
                 [] {
                   json b = object("BellBottom",
                                   json::array({mesh("sphere", {1.2f, 1.2f, 1.2f}, "#2c3e50ff")}));
                   b["position"] = vec({0, -2, 0});
                   return b;
                 }()}));
        out.push_back(placed(std::move(o), pl.fr.p + pl.fr.r * s + pl.fr.u * 3.0f, pl.fr));
        // Its axle, on the line it turns about, from a post bolted to the deck's edge: without
        // them the dumbbell wheeled in the air beside the road.
        const float edge = s < 0.0f ? -pl.fr.hw - 0.2f : pl.fr.hw + 0.2f;
        if (std::abs(s) > std::abs(edge) + 0.3f) {
          out.push_back(fromEdge(name + "Axle", pl.fr, edge, s, 3.0f, {0.2f, 0.2f}));
          out.push_back(placed(
              object(name + "Post", json::array({mesh("box", {0.3f, 3.8f, 0.3f}, "#7f8c8dff")})),
              pl.fr.p + pl.fr.r * edge + pl.fr.u * 1.2f, pl.fr));
        }
      } else if (kind == "RotateCheckpoint") {
        json o = object(name, json::array({mesh("box", {5.0f, 0.4f, 0.4f}, "#2ecc71ff"),
                                           component("RotateCheckpoint", {{"rotateY", true}})}));
        out.push_back(placed(std::move(o), pl.fr.p + pl.fr.r * pl.side + pl.fr.u * 6.0f, pl.fr));
        // It spins under a gantry over the road, hung on a rod on its axis: on its own it spun
        // in the air over the road.
        json parts = frame(pl.fr.hw + 0.3f, 0.0f, 7.0f);
        json rod =
            object("Rod", json::array({mesh("cylinder", {0.12f, 0.8f, 0.12f}, "#7f8c8dff")}));
        rod["position"] = vec({pl.side, 6.5f, 0.0f});
        parts.push_back(std::move(rod));
        out.push_back(
            placed(object(name + "Gantry", json::array(), std::move(parts)), pl.fr.p, pl.fr));
      } else if (kind == "MovingArrows") {
        // Three signs lit in turn along the road's outside: the light runs the way to go.
        json arrows = json::array();
        const char* names[] = {"One", "Two", "Three"};
        for (int k = 0; k < 3; ++k) {
          json a = object(names[k], json::array({mesh("box", {0.3f, 1.0f, 1.2f}, "#ffd700ff")}));
          a["position"] = vec({0.0f, 0.0f, 3.0f * static_cast<float>(k)});
          arrows.push_back(std::move(a));
        }
        const float s = pl.side != 0.0f ? pl.side : pl.fr.hw + 1.2f;
        // The signs light up on a dark board, held out from the road's edge on two arms: lit
        // one at a time on their own, they were a yellow block hanging in the air.
        const float away = s < 0.0f ? -1.0f : 1.0f;  // from the road, in the board's frame
        json board = object("Board", json::array({mesh("box", {0.2f, 1.4f, 7.6f}, "#2c3e50ff")}));
        board["position"] = vec({away * 0.25f, 0.0f, 3.0f});
        arrows.push_back(std::move(board));
        const float reach = std::abs(s) - pl.fr.hw;  // from the road's edge to the signs
        if (reach > 0.1f)
          for (float z : {0.5f, 5.5f}) {
            json arm = object(
                "Arm", json::array({mesh("box", {reach + 0.25f, 0.15f, 0.15f}, "#7f8c8dff")}));
            arm["position"] = vec({away * (0.25f - reach) * 0.5f, -0.5f, z});
            arrows.push_back(std::move(arm));
          }
        const float speed = number(j, "speed", 0.4f, where);
        json o = object(
            name,
            json::array({component(
                "MovingArrows",
                {{"one", "./One"}, {"two", "./Two"}, {"three", "./Three"}, {"speed", speed}})}),
            std::move(arrows));
        out.push_back(placed(std::move(o), pl.fr.p + pl.fr.r * s + pl.fr.u * pl.height, pl.fr));
      } else if (kind == "MovingTextures" || kind == "MovingTextures_2") {
        // A scrolling strip laid on the road (a boost lane).
        json o = object(name, json::array({mesh("plane", {3.0f, 1.0f, 12.0f}, "#00d2ff99"),
                                           component(kind.c_str(), {{"speed", 0.8}})}));
        out.push_back(placed(std::move(o), pl.fr.p + pl.fr.r * pl.side + pl.fr.u * 0.04f, pl.fr));
      } else {
        failAt(where, "unknown prop kind \"" + kind + "\"");
      }
    }
    return out;
  }

  json setPieces() const {
    json out = json::array();
    if (!doc_.contains("setPieces")) return out;
    const json& sp = doc_["setPieces"];
    if (!sp.is_object()) fail("\"setPieces\" must be an object");
    for (auto it = sp.begin(); it != sp.end(); ++it)
      if (!std::set<std::string>{"anim", "nitro", "waterfall", "engine", "comment"}.count(it.key()))
        failAt("set piece \"" + it.key() + "\"",
               "unknown set piece (anim, nitro, waterfall, engine)");
    auto inactive = [](json o) {
      o["active"] = false;
      return o;
    };
    if (sp.contains("anim")) {
      const json& a = sp["anim"];
      const std::string where = "set piece anim";
      const Place z = place(a, where, 2.0f, "zone");
      out.push_back(zone("AnimZone", "Anim", z.d, 0, 2.0f, {2 * z.fr.hw + 1, 4, 1}, nullptr));
      // Blocks that appear at the road's edge, narrowing it.
      json cubes = json::array();
      if (a.contains("cubes")) {
        if (!a["cubes"].is_array()) failAt(where, "\"cubes\" must be a list");
        for (std::size_t k = 0; k < a["cubes"].size(); ++k) {
          const Place c = place(a["cubes"][k], where + " cube " + std::to_string(k + 1), 1.0f);
          cubes.push_back(placed(
              object("Cube" + std::to_string(k + 1),
                     json::array({mesh("box", {2, 2, 2}, "#f1c40fff"), component("MeshCollider")})),
              c.p, c.fr));
        }
      }
      out.push_back(inactive(object("Cubes", json::array(), std::move(cubes))));
      // A block that starts sliding to and fro across one lane.
      if (a.contains("lift")) {
        const Place l = place(a["lift"], where + " lift", 1.0f);
        const float travel = number(a["lift"], "travel", 3.0f, where + " lift");
        const glm::vec3 p0 = l.p, p1 = l.p - l.fr.r * (l.side > 0 ? travel : -travel);
        json o = object(
            "Lift",
            json::array({mesh("box", {2.5f, 2.0f, 2.5f}, "#9b59b6ff"),
                         component("BoxCollider", {{"size", vec({2.5, 2, 2.5})}}), kinematic(),
                         component("AnimationPlayer",
                                   {{"enabled", false},
                                    {"times", json::array({0, 1.5, 3})},
                                    {"positions", json::array({p0.x, p0.y, p0.z, p1.x, p1.y, p1.z,
                                                               p0.x, p0.y, p0.z})},
                                    {"loop", true}})}));
        out.push_back(placed(std::move(o), p0, l.fr));
      }
      json fires = json::array();
      if (a.contains("fire")) {
        if (!a["fire"].is_array()) failAt(where, "\"fire\" must be a list");
        for (std::size_t k = 0; k < a["fire"].size(); ++k) {
          const Place f = place(a["fire"][k], where + " fire " + std::to_string(k + 1), 1.0f);
          json o =
              object("Flame" + std::to_string(k + 1), json::array({trigger({1.8f, 2.2f, 1.8f})}),
                     json::array({flames({1.8f, 2.2f, 1.8f})}));
          o["tag"] = "fire";
          fires.push_back(placed(std::move(o), f.p, f.fr));
        }
      }
      out.push_back(inactive(object("Fire", json::array(), std::move(fires))));
    }
    if (sp.contains("nitro")) {
      const json& n = sp["nitro"];
      const std::string where = "set piece nitro";
      const Place on = place(n, where, 2.0f, "on"), off = place(n, where, 2.0f, "off");
      const Place sign = place(n, where, 5.0f);
      if (off.d <= on.d) failAt(where, "\"off\" must come after \"on\"");
      out.push_back(
          zone("NitroOn", "UseNitro", on.d, 0, 2.0f, {2 * on.fr.hw + 1, 4, 1}, "#f39c1244"));
      out.push_back(
          zone("NitroOff", "NotUseNitro", off.d, 0, 2.0f, {2 * off.fr.hw + 1, 4, 1}, nullptr));
      out.push_back(inactive(
          placed(object("NitroSign",
                        json::array({mesh("box", {2 * sign.fr.hw, 1.2f, 0.3f}, "#00d2ffff")})),
                 sign.p, sign.fr)));
      // The frame the sign lights up in, standing there all along: posts at the road's edges
      // and a bar over them, so the sign does not hang in the air.
      out.push_back(placed(
          object("NitroSignFrame", json::array(), frame(sign.fr.hw + 0.15f, -sign.height, 0.75f)),
          sign.p, sign.fr));
    }
    if (sp.contains("waterfall")) {
      const json& w = sp["waterfall"];
      const std::string where = "set piece waterfall";
      const Place z = place(w, where, 2.0f, "zone");
      const Place fall = place(w, where, 0.0f);
      out.push_back(
          zone("WaterZone", "WaterEffect", z.d, 0, 2.0f, {2 * z.fr.hw + 1, 4, 1}, nullptr));
      json sheet = mesh("box", {2 * fall.fr.hw + 4, 8.0f, 1.0f}, "#5dade2aa");
      sheet["texture"] = "water";
      json spray = object(
          "Spray", json::array({component("ParticleEmitter",
                                          {{"kind", "spray"},
                                           {"rate", 50},
                                           {"lifetime", 0.9},
                                           {"size", 1.0},
                                           {"velocity", vec({0, 2.5f, -1.5f})},
                                           {"spread", 0.5},
                                           {"area", vec({2 * fall.fr.hw + 4, 0.2f, 0.4f})}})}));
      spray["position"] = vec({0, -4, -0.6f});
      json water = object(
          "Water", json::array({std::move(sheet), component("MovingTextures", {{"speed", 1.5}})}),
          json::array({std::move(spray)}));
      water["active"] = false;
      water["position"] = vec({0, 4, 0});
      json o = object("Waterfall",
                      json::array({component("AudioSource", {{"clip", "water"}, {"loop", true}})}),
                      json::array({std::move(water)}));
      out.push_back(placed(std::move(o), fall.p, fall.fr));
    }
    if (sp.contains("engine")) {
      const json& e = sp["engine"];
      const std::string where = "set piece engine";
      const Place c = place(e, where, 0.5f);
      // Light crates on the risky side line: knocking one starts an engine roaring.
      json crates = json::array();
      for (int k = 0; k < 3; ++k) {
        json o = object("Crate" + std::to_string(k + 1),
                        json::array({mesh("box", {0.8f, 0.8f, 0.8f}, "#a04000ff"),
                                     component("BoxCollider", {{"size", vec({0.8, 0.8, 0.8})}}),
                                     component("Rigidbody", {{"mass", 15}})}));
        o["tag"] = "Anim";
        const glm::vec3 p = c.p + c.fr.f * (1.5f * static_cast<float>(k)) +
                            c.fr.r * (0.9f * static_cast<float>(k % 2));
        crates.push_back(placed(std::move(o), p, c.fr));
      }
      out.push_back(object("Crates", json::array(), std::move(crates)));
      json engine = object(
          "Engine",
          json::array({component("AudioSource", {{"clip", "engine"}, {"playOnAwake", true}})}));
      engine["active"] = false;
      out.push_back(placed(std::move(engine), c.p, c.fr));
    }
    return out;
  }

  const json& doc_;
  std::string source_;
  int level_ = 0;
  TrackSettings settings_;
  std::vector<TrackPiece> pieces_;
  std::vector<std::string> texts_;
  TrackLayout layout_;
  TrackPath path_;
  double length_ = 0.0;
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
  return expandLevel(doc, file.filename().string(), out, error);
}

bool expandLevel(const json& doc, const std::string& source, json& out, std::string& error) {
  try {
    Expander x(doc, source);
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
