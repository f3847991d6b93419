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
#include "platform/scene/level_expander.h"
#include "platform/scene/level_json.h"
#include "platform/scene/level_parts.h"
#include "platform/scene/level_themes.h"
#include "platform/track/track.h"

namespace platform {

namespace level_expand {

namespace {
// Multiplies nothing here: track() writes it as the "grip" of the terrain's collider, while the
// road's own collider carries no such field.
constexpr float kGroundGrip = 0.65f;   // of tarmac's, on the grass beside the road
// A target, not an exact gap: piers() rounds the bridge's length to whole spans of about this
// size.
constexpr double kPierSpacing = 22.0;  // metres of bridge per span between piers
constexpr float kDeckDepth = 0.6f;     // the road's slab, under its surface
constexpr float kPierFooting = 4.0f;   // metres a pier reaches into the ravine's floor
}  // namespace

// Checks the document first, then lays the road, then builds the children, because everything
// placed needs layout_, path_ and length_. Any failure leaves by exception, so a half-built level
// is not returned. An Expander is good for one run: readPieces() appends to texts_, and lends_ is
// moved out at the end.
json Expander::run() {
  std::set<std::string> known = {"level", "name",  "width",     "rails",   "pieces", "zones",
                                 "props", "setPieces", "terrain", "comment", "theme",  "seed"};
  if (!doc_.is_object()) fail("a level file holds one JSON object");
  if (!doc_.contains("level") || !doc_["level"].is_number_integer())
    fail("missing field \"level\" (the level's number)");
  // Compared as 64 bits before being narrowed to int, so a huge number is refused instead of
  // wrapping into the range. level_ stays 0 until this has passed, which is why earlier messages
  // read "level ?".
  if (doc_["level"].get<std::int64_t>() < 1 || doc_["level"].get<std::int64_t>() > 999)
    fail("\"level\" must be a number from 1 to 999");
  level_ = doc_["level"].get<int>();
  // The kinds table can add top-level fields of its own; they must be in the set before the check
  // below, which refuses whatever it does not find, so a misspelt field is an error and not
  // silently ignored.
  for (const Section& s : kinds_.sections) known.insert(s.key);
  for (auto it = doc_.begin(); it != doc_.end(); ++it)
    if (!known.count(it.key())) fail("unknown field \"" + it.key() + "\"");
  settings_.width = number(doc_, "width", 10.0f, "");
  if (settings_.width < 3.0f || settings_.width > 40.0f) fail("\"width\" must lie in 3..40");
  if (doc_.contains("rails")) {
    if (!doc_["rails"].is_boolean()) fail("\"rails\" must be true or false");
    settings_.rails = doc_["rails"].get<bool>();
  }
  // Order matters from here: readPieces() fills pieces_ for layTrack(), the layout gives path_ and
  // length_, and at(), lift() and distance() rely on those.
  readTerrain();
  readPieces();
  layout_ = layTrack(pieces_, settings_);
  if (!layout_.complete) {
    // The last entry of pieceStart belongs to the piece where laying stopped. With three starts
    // recorded the index is 2, and the message names piece 3, counting from 1 as the level's
    // writer does.
    const std::size_t at = layout_.pieceStart.size() - 1;
    failAt("piece " + std::to_string(at + 1) + " \"" + pieces_[at].text + "\"",
           "the track is longer than " + shownNumber(kMaxTrackLength) + " m or " +
               std::to_string(kMaxTrackSections) + " sections by here");
  }
  path_ = pathOf(layout_);
  length_ = layout_.length();

  json children = json::array();
  // The road must stay the first child, since the terrain is looked up through children[0] further
  // down.
  children.push_back(track());
  children.push_back(startBarrier());
  // Raised 1 m along the road's own up direction and turned to face along the road.
  children.push_back(posed(jsonObject("StartPoint"), lift(kStartDistance, 0, 1.0f),
                           at(kStartDistance).r, at(kStartDistance).u, at(kStartDistance).f));
  for (json& z : zones()) children.push_back(std::move(z));
  // layout_ is in the road's own coordinates, so the catch builders are handed kOrigin to shift
  // by. Things placed through at() or lift() have had that shift already and must not get it
  // twice.
  children.push_back(jsonObject("CatchZones", json::array(),
                                catchZones(layout_, pieces_, kOrigin, kinds_.catchTag)));
  children.push_back(
      jsonObject("GroundCatch", json::array(),
                 terrainCatch(terrainFrame(layout_, terrain_), kOrigin, kinds_.catchTag)));
  children.push_back(worldFloor(layout_, kOrigin, kinds_.catchTag));
  children.push_back(jsonObject("Piers", json::array(), piers()));
  // The theme paints the terrain, a child of the road's object.
  json& groundObject = children[0]["children"][0];
  // A kinds table without themes skips this block, and "theme" and "seed" are then not read.
  // Otherwise themedScenery() gets the ground object by reference, inside the tree being built, as
  // well as returning a child of its own.
  if (!kinds_.themes.empty()) {
    const std::string name = doc_.contains("theme") && doc_["theme"].is_string()
                                 ? doc_["theme"].get<std::string>()
                                 : kinds_.defaultTheme;
    // A "theme" that is not text has fallen back to the default name above; this stops it before
    // that default is used in its place.
    if (doc_.contains("theme") && !doc_["theme"].is_string())
      fail("\"theme\" names a theme, such as \"" + kinds_.defaultTheme + "\"");
    const auto theme = kinds_.themes.find(name);
    if (theme == kinds_.themes.end()) {
      std::string known;
      for (const auto& [n, t] : kinds_.themes) known += (known.empty() ? "" : ", ") + n;
      fail("unknown theme \"" + name + "\" (the themes are " + known + ")");
    }
    if (doc_.contains("seed") && !doc_["seed"].is_number_integer())
      fail("\"seed\" must be a whole number");
    // Without a "seed" the scenery's seed follows from the level's number, so a level looks the
    // same on each expansion and differs from its neighbours: level 3 gives 3 * 7919 + 17 = 23774.
    const int seed = doc_.contains("seed") ? doc_["seed"].get<int>() : level_ * 7919 + 17;
    children.push_back(themedScenery(theme->second, seed, groundObject));
  }
  children.push_back(jsonObject("Props", json::array(), props()));
  children.push_back(jsonObject("SetPieces", json::array(), setPieces()));
  for (const Section& s : kinds_.sections)
    if (doc_.contains(s.key)) section(s, children);
  json root = jsonObject("Level", json::array(), std::move(children));
  // Read last, after zones(), set pieces and sections have all been expanded; the key is left out
  // when there is nothing to lend.
  if (!lends_.empty()) root["lends"] = std::move(lends_);
  return root;
}

// Unwinds to expandLevel(), which turns the Failure into its error text. Helpers can therefore
// return plain values without error codes.
void Expander::fail(const std::string& what) const {
  throw Failure{"level " + (level_ ? std::to_string(level_) : std::string("?")) + ": " + what};
}

void Expander::failAt(const std::string& where, const std::string& what) const {
  fail(where + ": " + what);
}

// Read as a double and held to its range before it is narrowed: a float cannot hold 1e300.
float Expander::number(const json& j, const std::string& key, float fallback,
                       const std::string& where, const Range* range) const {
  // The fallback is returned as it is, without a range check, so a caller's default need not lie
  // in the range.
  if (!j.contains(key)) return fallback;
  const std::string at = where.empty() ? "level" : where;
  if (!j[key].is_number()) failAt(at, "\"" + key + "\" must be a number");
  const double v = j[key].get<double>();
  // The caller's range wins, then the entry for this key in kRanges; a key found in neither is
  // held to the limits of a distance along the road.
  const Range& r = range ? *range : rangeOf(key);
  // Written as a negated "inside" test so that a NaN, which fails both comparisons, is refused
  // too. A width of 50 gives "width" = 50 must lie in 3..40.
  if (!(v >= r.lo && v <= r.hi))
    failAt(at, "\"" + key + "\" = " + shownNumber(v) + " must lie in " + shownNumber(r.lo) + ".." +
                   shownNumber(r.hi));
  return static_cast<float>(v);
}

float Expander::required(const json& j, const std::string& key, const std::string& where,
                         const Range* range) const {
  // Since absence ends here, the 0 passed on as a fallback is never returned.
  if (!j.contains(key)) failAt(where, "missing field \"" + key + "\"");
  return number(j, key, 0.0f, where, range);
}

// A distance along the road, which must lie on it.
// With "piece": N, the distance counts from the start of the N-th piece (from 1), so what
// stands on a piece moves with it when the pieces before it change.
double Expander::distance(const json& j, const std::string& key, const std::string& where) const {
  double base = 0.0;
  if (j.contains("piece")) {
    // The test for less than 1 comes before the unsigned read, where a negative number would turn
    // into a huge one.
    if (!j["piece"].is_number_integer() || j["piece"].get<int>() < 1 ||
        j["piece"].get<std::size_t>() > pieces_.size())
      failAt(where, "\"piece\" must be a piece number from 1 to " + std::to_string(pieces_.size()));
    base = layout_.pieceStart[j["piece"].get<std::size_t>() - 1];
  }
  // "piece" alone means the start of that piece. If piece 3 starts at 40 m, an "at" of 5 gives 45,
  // no key gives 40, and -5 gives 35, on the piece before. Without "piece" the key is required.
  const double d = base + (j.contains("piece") && !j.contains(key)
                               ? 0.0
                               : static_cast<double>(required(j, key, where)));
  // The sum is checked, not the number given, because an offset within its range can still leave
  // the road at either end once the piece's start is added.
  if (d < 0.0f) failAt(where, "\"" + key + "\" is before the track's start");
  if (d > length_)
    failAt(where, "\"" + key + "\" = " + std::to_string(static_cast<int>(d)) +
                      " m is past the track's end (" + std::to_string(static_cast<int>(length_)) +
                      " m)");
  return d;
}

void Expander::readPieces() {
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
  // On failure, bad is the index of the offending text, counted from 0.
  if (!parsePieces(texts_, pieces_, bad, why))
    failAt("piece " + std::to_string(bad + 1) + " \"" + texts_[bad] + "\"", why);
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    const std::string where = "piece " + std::to_string(i + 1);
    auto p = &pieces_[i];
    const bool first = i == 0, last = i + 1 == list.size();
    // Comparing the two truths catches both mistakes at once: a first piece that is no start pad,
    // and a start pad further on. The finish check below does the same for the last piece, so a
    // lone piece fails one of them.
    if (first != (p->kind == PieceKind::Start))
      failAt(where + " \"" + p->text + "\"",
             first ? "a track begins with a start pad" : "only the first piece is a start pad");
    if (last != (p->kind == PieceKind::Finish))
      failAt(where + " \"" + p->text + "\"",
             last ? "a track ends with a finish pad" : "only the last piece is a finish pad");
  }
  if (pieces_.size() < 2) fail("a track needs at least a start and a finish");
  // Leaves at least 8 m of pad ahead of the car's start point. The 18 m in the message is written
  // out by hand and has to be changed along with kStartDistance.
  if (pieces_.front().length < kStartDistance + 8.0)
    failAt("piece 1 \"" + pieces_.front().text + "\"", "a start pad is at least 18 m long");
}

// Where things stand at a distance, in the level root's frame: the road is laid so that the
// car's start point is the root's origin, as the start areas expect.
Frame Expander::at(double d) const {
  // The shift is a pure translation, so the directions are passed on unchanged.
  const TrackSample s = path_.at(d);
  return {s.position + kOrigin, s.right, s.up, s.forward, s.halfWidth};
}

// The road is described, not built: the Track component gets the same piece texts, width and rails
// that layout_ was laid from. If the two differed, everything placed from layout_ would stand off
// the visible road.
json Expander::track() const {
  json o = jsonObject("Track", json::array({
                                   {{"type", "Track"},
                                    {"pieces", texts_},
                                    {"width", settings_.width},
                                    {"rails", settings_.rails},
                                    {"source", source_}},
                                   {{"type", "MeshRenderer"}, {"color", "#50565cff"}},
                                   {{"type", "MeshCollider"}, {"friction", 0.3}},
                               }));
  // The road's object carries the shift as its position, and the terrain, being its child, moves
  // with it.
  o["position"] = jsonVec(kOrigin);
  // The ground a car may drive onto: grass holds less than tarmac.
  json ground = jsonObject("Terrain",
                           json::array({
                               {{"type", "Terrain"},
                                {"seed", terrain_.seed},
                                {"hills", terrain_.hills},
                                {"roughness", terrain_.roughness},
                                {"water", terrain_.water}},
                               {{"type", "MeshRenderer"}, {"color", "#5f8a48ff"}},
                               {{"type", "MeshCollider"}, {"friction", 0.8}, {"grip", kGroundGrip}},
                           }));
  o["children"] = json::array({std::move(ground)});
  return o;
}

void Expander::readTerrain() {
  // Without the object, TerrainSettings keeps its defaults. With it, an absent "seed" becomes 1,
  // while the other three numbers keep their defaults.
  if (!doc_.contains("terrain")) return;
  const json& t = doc_["terrain"];
  const std::string where = "\"terrain\"";
  if (!t.is_object()) failAt(where, "must be an object such as {\"seed\": 7, \"hills\": 12}");
  for (auto it = t.begin(); it != t.end(); ++it)
    if (it.key() != "seed" && it.key() != "hills" && it.key() != "roughness" && it.key() != "water")
      failAt(where, "unknown field \"" + it.key() + "\"");
  if (t.contains("seed") && !t["seed"].is_number_integer())
    failAt(where, "\"seed\" must be a whole number");
  terrain_.seed = static_cast<std::uint32_t>(number(t, "seed", 1.0f, where));
  // number() has already held the seed to 0..999999, so this whole-number read cannot wrap in the
  // cast.
  if (t.contains("seed")) terrain_.seed = static_cast<std::uint32_t>(t["seed"].get<std::int64_t>());
  terrain_.hills = number(t, "hills", terrain_.hills, where);
  terrain_.roughness = number(t, "roughness", terrain_.roughness, where);
  terrain_.water = number(t, "water", terrain_.water, where);
}

json Expander::piers() const {
  json out = json::array();
  for (std::size_t p = 0; p < pieces_.size(); ++p) {
    if (pieces_[p].kind != PieceKind::Bridge) continue;
    const double a = layout_.pieceStart[p], b = layout_.pieceEnd[p];
    // A 70 m bridge gives 70 / 22 = 3.18, so 3 spans and 2 piers, at 23.3 m and 46.7 m. Below 33 m
    // it is one span with no pier. The loop leaves out both ends, where the bridge meets its
    // neighbours.
    const int spans = std::max(1, static_cast<int>(std::round((b - a) / kPierSpacing)));
    for (int k = 1; k < spans; ++k) {
      const Frame fr = at(a + (b - a) * k / spans);
      // The heading is flattened so that a pier stands upright under a sloping deck.
      const glm::vec3 f = glm::normalize(glm::vec3(fr.f.x, 0.0f, fr.f.z));
      const glm::vec3 size{1.2f, kRavineDepth + kPierFooting, 1.2f};
      json o = jsonObject("Pier" + std::to_string(out.size() + 1),
                          json::array({meshRenderer("box", size, "#9a9a94ff")}));
      // The box is posed by its centre: half its height below the slab puts its top at the slab's
      // underside. The offset is straight down, not along the road's own up.
      out.push_back(posed(std::move(o), fr.p - glm::vec3(0, kDeckDepth + size.y * 0.5f, 0),
                          glm::cross(glm::vec3(0, 1, 0), f), {0, 1, 0}, f));
    }
  }
  return out;
}

// A wall across the road where the start pad begins: a car backing away from the start line
// meets it instead of running off the end of the road into a catch zone.
json Expander::startBarrier() const {
  const Frame fr = at(0.0);
  // Half a metre wider than the road on each side: a half width of 5 gives a wall 11 m across.
  const glm::vec3 size{2.0f * fr.hw + 1.0f, 1.0f, 0.6f};
  json o =
      jsonObject("StartBarrier", json::array({meshRenderer("box", size, "#c0392bff"),
                                              {{"type", "BoxCollider"}, {"size", jsonVec(size)}}}));
  // Lifted by half its height to stand on the surface, and moved back by half its thickness so
  // that its front face lies exactly at distance 0 and takes no room from the pad.
  return posed(std::move(o), fr.p + fr.u * (size.y * 0.5f) - fr.f * (size.z * 0.5f), fr.r, fr.u,
               fr.f);
}

}  // namespace level_expand

using json = nlohmann::json;
using level_expand::Expander;
using level_expand::Failure;

// Reads the level and the kinds table that goes with it, then hands both to expandLevel(). On
// false, error says why and out has not been touched.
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
  // Data files are looked up by name in the level file's own folder. The reader holds dir by
  // reference, so it must not be kept beyond this function.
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
  KindsTable kinds;
  if (!loadKindsTable(read, kinds, error)) return false;
  // Only the file's name is passed as the source, so the Track object's "source" carries no
  // folder.
  return expandLevel(doc, file.filename().string(), kinds, out, error);
}

bool expandLevel(const json& doc, const std::string& source, const KindsTable& kinds, json& out,
                 std::string& error) {
  try {
    Expander x(doc, source, kinds);
    // Assigned only once run() has returned, so a failed expansion leaves the caller's out as it
    // was.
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
