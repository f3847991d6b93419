// SPDX-License-Identifier: MIT
// Carrying the kinds of the kinds table to their places on the road: zones by their tag, props
// by their kind, set pieces step by step, and the level's own sections (its medal targets).
#include <algorithm>
#include <map>

#include "platform/scene/level_expander.h"
#include "platform/scene/level_json.h"

namespace platform::level_expand {

// The parts of `kind` placed from `j` (its distance, side, height and the kind's params).
json Expander::place(const PlacedKind& kind, const json& j, const std::string& where,
                     const std::string& name, const PlaceOptions& opt) const {
  // The values are gathered in order: params, road width and height, side, edge, then size. A
  // formula can use only what is already in `v`, so a size may be worked out from `side`, but a
  // default side cannot use `edge`.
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
  // Returns before a distance is read, so a kind with this anchor needs no place on the road, and
  // its formulas see only its params.
  if (kind.anchor == Anchor::None) {
    if (!placeParts(kind.prefab, v, nullptr, out, why)) failAt(where, why);
    return out;
  }
  const double d = opt.at ? *opt.at : distance(j, opt.key, where);
  const Frame fr = at(d);
  // With distanceOnly, a side or height in `j` is ignored and the kind's own values apply.
  double side = opt.distanceOnly ? 0.0f : number(j, "side", 0.0f, where);
  const double height =
      opt.distanceOnly ? kind.height : number(j, "height", static_cast<float>(kind.height), where);
  v.numbers["hw"] = fr.hw;
  v.numbers["height"] = height;
  // A side of 0 counts as not given, so the kind's formula decides. It may use hw, height and the
  // params.
  if (side == 0.0) side = formula(kind.side, v, where);
  v.numbers["side"] = side;
  v.numbers["sign"] = side < 0.0 ? -1.0 : 1.0;
  if (kind.anchor == Anchor::Across) v.numbers["span"] = 2.0 * fr.hw + 1.0;
  if (kind.anchor == Anchor::Edge) {
    // With hw 5, edgeGap 0.3 and side 8, the edge is at 5.3, the bar is 2.7 long and its middle is
    // at -1.35, back towards the road. At side -8 the edge is -5.3, the bar is still 2.7 and its
    // middle is at 1.35.
    const double edge = v.numbers["sign"] * (fr.hw + kind.edgeGap);
    v.numbers["edge"] = edge;
    v.numbers["bar"] = std::abs(side - edge);
    v.numbers["barMid"] = (edge - side) * 0.5;
  }
  if (!kind.size.empty()) {
    glm::dvec3 size;
    for (int k = 0; k < 3; ++k) size[k] = formula(kind.size[static_cast<std::size_t>(k)], v, where);
    if (opt.size) {
      const json& s = *opt.size;
      auto edge = [&](std::size_t k) {
        return s[k].is_number() && s[k].get<double>() > 0 && s[k].get<double>() <= kMaxZoneSize;
      };
      // The checks for a list of three must come before the calls to edge, which index into `s`
      // without looking.
      if (!s.is_array() || s.size() != 3 || !edge(0) || !edge(1) || !edge(2))
        failAt(where, "\"size\" must be three numbers in 0.." + shownNumber(kMaxZoneSize));
      size = {s[0].get<float>(), s[1].get<float>(), s[2].get<float>()};
    }
    v.numbers["sx"] = size.x, v.numbers["sy"] = size.y, v.numbers["sz"] = size.z;
  }
  // The origin moves sideways only. The height is not added here: parts take it up through the
  // `height` value in their formulas.
  const PlaceFrame frame{fr.p + fr.r * static_cast<float>(side), fr.r, fr.u, fr.f};
  if (!placeParts(kind.prefab, v, &frame, out, why)) failAt(where, why);
  return out;
}

double Expander::formula(const std::string& text, const PlaceValues& v,
                         const std::string& where) const {
  double out = 0.0;
  std::string why;
  if (!evaluateFormula(text, v.numbers, out, why)) failAt(where, why);
  return out;
}

// The allowed keys of a zone or a prop entry: its place and the kind's own params.
void Expander::checkKeys(const json& j, const PlacedKind& kind, std::set<std::string> allowed,
                         const std::string& where) const {
  // `allowed` is this call's own copy, so the params added for one kind do not carry over to the
  // next entry.
  for (const KindParam& p : kind.params) allowed.insert(p.name);
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!allowed.count(it.key())) failAt(where, "unknown field \"" + it.key() + "\"");
}

std::vector<json> Expander::zones() {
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
      // Checked against an empty kind first, so a field outside the common ones is reported ahead
      // of the unknown tag.
      checkKeys(z, {}, {"tag", "at", "piece", "side", "height", "size", "comment"}, where);
      failAt(where, "unknown zone tag \"" + tag + "\"");
    }
    checkKeys(z, kind->second, {"tag", "at", "piece", "side", "height", "size", "comment"}, where);
    entries.push_back({distance(z, "at", where), i, &kind->second, tag, &z});
  }
  // Numbering follows the road, not the file, and ties keep the file's order. Of two zones with
  // one tag at 300 and 120, the one at 120 comes first and takes the plain name unless the kind is
  // numbered, and the one at 300 gets a 2.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.d < b.d; });
  std::map<std::string, int> counts;
  std::vector<json> out;
  for (const Entry& e : entries) {
    // Messages give the entry's place in the level file, which sorting would otherwise have lost.
    const std::string where = "zone " + std::to_string(e.index + 1) + " (" + e.tag + ")";
    const int n = ++counts[e.tag];
    const std::string name = e.kind->name + (n > 1 || e.kind->numbered ? std::to_string(n) : "");
    PlaceOptions opt;
    opt.at = &e.d;
    if (e.entry->contains("size")) opt.size = &(*e.entry)["size"];
    for (json& o : place(*e.kind, *e.entry, where, name, opt)) out.push_back(std::move(o));
  }
  // Only the zones listed in the level are counted. Those added from the track below cannot meet a
  // requirement.
  for (const auto& [tag, message] : kinds_.requiredZones)
    if (counts[tag] < 1) fail(message);
  // The zones that come from the track itself (the half-way marker, the finish).
  for (const TrackZone& z : kinds_.trackZones) {
    // The finish zone stands 8 metres into the last piece, or at its middle when that is nearer: a
    // last piece of 80 gives 8, one of 10 gives 5.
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

json Expander::props() const {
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
    // The number is the entry's place in the whole list, not a count for its kind: the first prop
    // of a kind is numbered 3 if two others stand before it.
    for (json& o : place(k->second, j, where, kind + std::to_string(i + 1)))
      out.push_back(std::move(o));
  }
  return out;
}

json Expander::setPieces() {
  json out = json::array();
  if (!doc_.contains("setPieces")) return out;
  const json& sp = doc_["setPieces"];
  if (!sp.is_object()) fail("\"setPieces\" must be an object");
  std::string names;
  for (const SetPiece& p : kinds_.setPieces) names += (names.empty() ? "" : ", ") + p.key;
  // Every key is checked before anything is placed, since the loop below goes by the table's keys
  // and would pass over a misspelt one in silence.
  for (auto it = sp.begin(); it != sp.end(); ++it) {
    bool known = it.key() == "comment";
    for (const SetPiece& p : kinds_.setPieces) known = known || p.key == it.key();
    if (!known) failAt("set piece \"" + it.key() + "\"", "unknown set piece (" + names + ")");
  }
  // Set pieces are placed in the table's order, so the order in which the level lists them does
  // not change the result.
  for (const SetPiece& p : kinds_.setPieces) {
    if (!sp.contains(p.key)) continue;
    const json& a = sp[p.key];
    const std::string where = "set piece " + p.key;
    if (!a.is_object()) failAt(where, "expected an object with \"at\"");
    for (const SetPieceStep& s : p.steps) step(s, a, where, out);
  }
  return out;
}

// A step places its kind once for each entry of a list, once from a sub-object, or once from the
// set piece's own keys. The objects are collected in `parts` first so that a group can wrap them.
void Expander::step(const SetPieceStep& s, const json& a, const std::string& where, json& out) {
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
    // Leaving here also skips the step's group and the components it lends.
    if (!a.contains(s.from)) return;  // an optional part of the set piece
    const std::string at = where + " " + s.from;
    if (!a[s.from].is_object()) failAt(at, "expected an object with \"at\"");
    add(place(*s.kind, a[s.from], at, s.name));
  } else {
    PlaceOptions opt;
    opt.key = s.at;
    opt.distanceOnly = s.zone;
    // Equal distances are refused too.
    if (!s.after.empty() && distance(a, s.at, where) <= distance(a, s.after, where))
      failAt(where, "\"" + s.at + "\" must come after \"" + s.after + "\"");
    add(place(*s.kind, a, where, s.name, opt));
  }
  if (!s.group.empty()) {
    // The group is given no position, because its parts are already posed in the level root's
    // frame. A group without parts is still added, holding only its name.
    json g = jsonObject(s.group, json::array(), std::move(parts));
    if (!s.groupActive) g["active"] = false;
    out.push_back(std::move(g));
  } else {
    for (json& o : parts) out.push_back(std::move(o));
  }
  // Reached even when the level leaves out the step's `each` list, so the components are lent in
  // that case too.
  for (const json& c : s.lends) lends_.push_back(c);
}

// Needs `s.key` to be present in the level. The params are read here so that the section's check
// can compare them with each other before anything is placed, and place then reads them again for
// the parts. The check sees the params alone, not road values such as hw.
void Expander::section(const Section& s, json& children) const {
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

}  // namespace platform::level_expand
