// SPDX-License-Identifier: MIT
// Reading the kinds table and the prefabs it names.
#include "platform/scene/level_kinds.h"

#include "platform/scene/level_themes.h"

namespace platform {

using json = nlohmann::json;

namespace {

// Carries the message of the first bad entry straight out to loadKindsTable, the one place that
// catches it.
struct Stop {
  std::string why;
};

[[noreturn]] void fail(const std::string& where, const std::string& why) {
  throw Stop{"kinds table: " + where + ": " + why};
}

std::string text(const json& j, const char* key, const std::string& where,
                 const std::string& fallback = "") {
  // A missing key gives the fallback, but a key of the wrong type is an error, so a slip in the
  // table is not hidden behind a default. When no fallback is passed a missing key reads as empty
  // text, and the caller decides whether that will do.
  if (!j.contains(key)) return fallback;
  if (!j[key].is_string()) fail(where, std::string("\"") + key + "\" must be text");
  return j[key].get<std::string>();
}

double number(const json& j, const char* key, const std::string& where, double fallback = 0.0) {
  if (!j.contains(key)) return fallback;
  if (!j[key].is_number()) fail(where, std::string("\"") + key + "\" must be a number");
  return j[key].get<double>();
}

// A prefab's comments are for its reader: dropped once here rather than copied into every
// placed object.
void dropComments(json& j) {
  if (j.is_object()) {
    j.erase("comment");
    for (auto& [key, value] : j.items()) dropComments(value);
  } else if (j.is_array()) {
    for (json& e : j) dropComments(e);
  }
}

// Builds one kind from its table entry, checking as it goes, and reads the prefab through `read`
// when the entry names one instead of writing out its parts. `name` is the entry's key and serves
// as the kind's name unless the entry gives its own.
PlacedKind kind(const std::string& name, const json& j, const std::string& where,
                const LevelDataReader& read) {
  if (!j.is_object()) fail(where, "a kind is an object with a \"prefab\"");
  PlacedKind k;
  k.name = text(j, "name", where, name);
  const std::string anchor = text(j, "anchor", where, "road");
  if (anchor == "road")
    k.anchor = Anchor::Road;
  else if (anchor == "across")
    k.anchor = Anchor::Across;
  else if (anchor == "edge")
    k.anchor = Anchor::Edge;
  else if (anchor == "none")
    k.anchor = Anchor::None;
  else
    fail(where, "unknown anchor \"" + anchor + "\" (road, across, edge, none)");
  // A plain number is stored as text so that a side can go through evaluateFormula either way: 2.5
  // becomes "2.500000". std::to_string writes six decimals, so finer digits are dropped.
  k.side = j.contains("side") && j["side"].is_number() ? std::to_string(j["side"].get<double>())
                                                       : text(j, "side", where, "0");
  k.height = number(j, "height", where);
  k.edgeGap = number(j, "edgeGap", where);
  if (j.contains("size")) {
    const json& s = j["size"];
    if (!s.is_array() || s.size() != 3) fail(where, "\"size\" must be three numbers or formulas");
    for (const json& e : s) {
      if (e.is_number())
        k.size.push_back(std::to_string(e.get<double>()));
      else if (e.is_string())
        k.size.push_back(e.get<std::string>());
      else
        fail(where, "\"size\" must be three numbers or formulas");
    }
  }
  // Only this anchor insists on a size. For the others an empty list means that Expander::place
  // sets no sx, sy or sz.
  if (k.anchor == Anchor::Across && k.size.empty())
    fail(where, "a kind across the road needs a \"size\"");
  if (j.contains("numbered")) {
    if (!j["numbered"].is_boolean()) fail(where, "\"numbered\" must be true or false");
    k.numbered = j["numbered"].get<bool>();
  }
  if (j.contains("texts")) {
    if (!j["texts"].is_object()) fail(where, "\"texts\" must be an object of texts");
    for (auto it = j["texts"].begin(); it != j["texts"].end(); ++it) {
      if (!it->is_string()) fail(where, "text \"" + it.key() + "\" must be text");
      k.texts[it.key()] = it->get<std::string>();
    }
  }
  if (j.contains("params")) {
    if (!j["params"].is_object()) fail(where, "\"params\" must be an object");
    for (auto it = j["params"].begin(); it != j["params"].end(); ++it) {
      const std::string at = where + " param " + it.key();
      KindParam p;
      p.name = it.key();
      // Having a "text" key is what makes a param a text, and that key's value is its default.
      // Otherwise the param is a number, bounded by plus and minus 1e9 when the table gives no
      // limits.
      if (it->contains("text")) {
        p.text = true;
        p.textFallback = text(*it, "text", at);
      } else {
        p.fallback = number(*it, "default", at);
        p.lo = number(*it, "min", at, -1e9);
        p.hi = number(*it, "max", at, 1e9);
        p.required = it->value("required", false);
      }
      k.params.push_back(std::move(p));
    }
  }
  // A prefab file's name, or the parts written out in the table (a small kind needs no file).
  if (j.contains("prefab") && j["prefab"].is_array()) {
    k.prefab = j["prefab"];
    dropComments(k.prefab);
    return k;
  }
  const std::string prefab = text(j, "prefab", where);
  if (prefab.empty()) fail(where, "missing field \"prefab\"");
  // The reader's message is joined on straight after the prefab's name, so it has to read on from
  // there.
  std::string why;
  if (!read(prefab, k.prefab, why)) fail(where, "prefab \"" + prefab + "\" " + why);
  dropComments(k.prefab);
  return k;
}

// A table without this key has no kinds of that sort, which is not an error. A key that is there
// must hold an object.
void kinds(const json& doc, const char* key, std::map<std::string, PlacedKind>& out,
           const LevelDataReader& read) {
  if (!doc.contains(key)) return;
  if (!doc[key].is_object()) fail(key, "must be an object of kinds");
  for (auto it = doc[key].begin(); it != doc[key].end(); ++it)
    out.emplace(it.key(), kind(it.key(), *it, std::string(key) + " " + it.key(), read));
}

// Finds the step's kind in the maps of `t` and keeps a pointer to it, so the zones and parts must
// be loaded before a step is read.
SetPieceStep step(const KindsTable& t, const json& j, const std::string& where) {
  if (!j.is_object()) fail(where, "a step is an object");
  SetPieceStep s;
  if (j.contains("zone")) {
    const std::string tag = text(j, "zone", where);
    const auto it = t.zones.find(tag);
    if (it == t.zones.end()) fail(where, "no zone kind \"" + tag + "\"");
    s.kind = &it->second;
    s.zone = true;
  } else {
    const std::string part = text(j, "part", where);
    const auto it = t.parts.find(part);
    if (it == t.parts.end()) fail(where, "no part kind \"" + part + "\"");
    s.kind = &it->second;
  }
  // These four hold the names of keys to look up in a level's set piece, not distances or values.
  // Expander::step does the looking up.
  s.at = text(j, "at", where, "at");
  s.after = text(j, "after", where);
  s.from = text(j, "from", where);
  s.each = text(j, "each", where);
  // Messages call a list's entries by the list's own key unless the table gives a better word.
  s.label = text(j, "label", where, s.each);
  s.name = text(j, "name", where, s.kind->name);
  s.group = text(j, "group", where);
  s.groupActive = j.value("groupActive", true);
  if (j.contains("lends")) {
    if (!j["lends"].is_array()) fail(where, "\"lends\" must be a list of components");
    s.lends = j["lends"];
  }
  return s;
}

}  // namespace

bool loadKindsTable(const LevelDataReader& read, KindsTable& out, std::string& why) {
  try {
    json doc;
    if (!read("kinds.json", doc, why)) {
      why = "kinds table kinds.json " + why;
      return false;
    }
    if (!doc.is_object()) fail("(root)", "the kinds table is one object");
    // Everything is built in this local table and moved to `out` at the end, so a failed load
    // leaves the caller's table as it was.
    KindsTable t;
    t.catchTag = text(doc, "catchTag", "catchTag");
    kinds(doc, "zones", t.zones, read);
    // emplace keeps a "tag" text that the table itself gave the kind.
    for (auto& [tag, k] : t.zones) k.texts.emplace("tag", tag);  // a zone carries its own tag
    kinds(doc, "props", t.props, read);
    kinds(doc, "parts", t.parts, read);
    if (doc.contains("requiredZones"))
      for (const json& r : doc["requiredZones"])
        t.requiredZones.emplace_back(text(r, "tag", "requiredZones"),
                                     text(r, "message", "requiredZones"));
    if (doc.contains("trackZones"))
      for (const json& z : doc["trackZones"]) {
        const std::string at = text(z, "at", "trackZones");
        if (at != "middle" && at != "finish")
          fail("trackZones", "\"at\" is \"middle\" or \"finish\"");
        if (!z.contains("kind")) fail("trackZones " + at, "missing field \"kind\"");
        // A std::map does not move its entries when others are added, so the address taken here
        // still holds after later track zones are read.
        auto& k = t.trackZoneKinds[at] = kind(at, z["kind"], "trackZones " + at, read);
        t.trackZones.push_back({&k, at});
      }
    if (doc.contains("setPieces"))
      for (const json& sp : doc["setPieces"]) {
        SetPiece p;
        p.key = text(sp, "key", "setPieces");
        if (!sp.contains("steps") || !sp["steps"].is_array())
          fail("set piece " + p.key, "missing field \"steps\"");
        for (const json& st : sp["steps"]) p.steps.push_back(step(t, st, "set piece " + p.key));
        t.setPieces.push_back(std::move(p));
      }
    if (doc.contains("sections"))
      for (const json& s : doc["sections"]) {
        Section sec;
        sec.key = text(s, "key", "sections");
        const std::string where = "section " + sec.key;
        sec.shape = text(s, "shape", where, "must be an object");
        if (!s.contains("kind")) fail(where, "missing field \"kind\"");
        sec.kind = &(t.sectionKinds[sec.key] = kind(sec.key, s["kind"], where, read));
        // An empty check means no test. Expander::section runs the formula only when there is one,
        // and shows checkMessage when it comes to 0.
        sec.check = text(s, "check", where);
        sec.checkMessage = text(s, "checkMessage", where);
        t.sections.push_back(std::move(sec));
      }
    if (doc.contains("themes")) {
      if (!doc["themes"].is_string()) fail("themes", "\"themes\" names the themes file");
      if (!loadThemes(read, doc["themes"].get<std::string>(), t, why)) return false;
    }
    out = std::move(t);
    return true;
  } catch (const Stop& s) {
    why = s.why;
    return false;
  }
}

}  // namespace platform
