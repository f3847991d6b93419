// SPDX-License-Identifier: MIT
// Reading the themes table and writing a theme into a level's objects.
#include "platform/scene/level_themes.h"

#include "platform/scenery/dressing.h"
#include "platform/scenery/scatter.h"

namespace platform {

using json = nlohmann::json;

namespace {

// Shared by both halves of the code: check() demands a colour under each key, so themedScenery()
// can copy them without looking. A key added here becomes required of every theme.
const char* const kPaletteKeys[] = {"grass", "rock", "sand", "snow"};

// Stops at the first fault, with the theme's name put in front. Colours and kinds are parsed only
// to prove that they parse; the results are dropped and the table keeps the raw JSON.
bool check(const std::string& name, const json& t, std::string& why) {
  auto fail = [&](const std::string& what) {
    why = "theme \"" + name + "\": " + what;
    return false;
  };
  if (!t.is_object()) return fail("a theme is an object");
  // "dressing" may be left out, so without this test a misspelt "dresing" would pass unnoticed.
  for (auto it = t.begin(); it != t.end(); ++it)
    if (it.key() != "sky" && it.key() != "ground" && it.key() != "scatter" &&
        it.key() != "dressing" && it.key() != "comment")
      return fail("unknown field \"" + it.key() + "\"");
  if (!t.contains("sky") || !t["sky"].is_object()) return fail("missing field \"sky\" (an object)");
  if (t["sky"].contains("type") || t["sky"].contains("material"))
    return fail("\"sky\" gives the Sky's look and light only");
  if (!t.contains("ground") || !t["ground"].is_object())
    return fail("missing field \"ground\" (an object)");
  const json& g = t["ground"];
  glm::vec4 c;
  if (!g.contains("color") || !g["color"].is_string() ||
      !parseHexColour(g["color"].get<std::string>(), c))
    return fail("\"ground\" needs a \"color\" such as \"#5f8a48ff\"");
  if (!g.contains("palette") || !g["palette"].is_object())
    return fail("\"ground\" needs a \"palette\" (grass, rock, sand, snow)");
  for (const char* k : kPaletteKeys)
    if (!g["palette"].contains(k) || !g["palette"][k].is_string() ||
        !parseHexColour(g["palette"][k].get<std::string>(), c))
      return fail("the ground's palette needs \"" + std::string(k) + "\" as a colour");
  if (!t.contains("scatter") || !t["scatter"].is_array())
    return fail("missing field \"scatter\" (a list of kinds)");
  for (const json& line : t["scatter"]) {
    ScatterKind k;
    std::string bad;
    if (!line.is_string()) return fail("a scatter kind is a text");
    if (!parseScatterKind(line.get<std::string>(), k, bad)) return fail(bad);
  }
  if (t.contains("dressing")) {
    if (!t["dressing"].is_array()) return fail("\"dressing\" is a list of kinds");
    for (const json& line : t["dressing"]) {
      DressingKind k;
      std::string bad;
      if (!line.is_string()) return fail("a dressing kind is a text");
      if (!parseDressingKind(line.get<std::string>(), k, bad)) return fail(bad);
    }
  }
  return true;
}

}  // namespace

// Themes go into the table one at a time as they pass, so a failure partway leaves the earlier
// ones in it: use the table only after true.
bool loadThemes(const LevelDataReader& read, const std::string& name, KindsTable& table,
                std::string& why) {
  json doc;
  if (!read(name, doc, why)) {
    // The reader's reason is the tail of a sentence, such as "cannot be read", hence no colon.
    why = "themes table " + name + " " + why;
    return false;
  }
  if (!doc.is_object() || !doc.contains("themes") || !doc["themes"].is_object() ||
      doc["themes"].empty()) {
    why = "themes table " + name + ": \"themes\" holds the themes by name";
    return false;
  }
  for (auto it = doc["themes"].begin(); it != doc["themes"].end(); ++it) {
    if (!check(it.key(), it.value(), why)) return false;
    table.themes[it.key()] = it.value();
  }
  // The fallback is the first key in sorted order, not file order: "desert" wins over "meadow". It
  // is evaluated even when "default" is given, so the empty table has to be refused above.
  table.defaultTheme = doc.value("default", doc["themes"].begin().key());
  if (!table.themes.count(table.defaultTheme)) {
    why = "themes table " + name + ": the default theme \"" + table.defaultTheme + "\" is not one";
    return false;
  }
  return true;
}

// Needs a theme that passed check() and a ground with a "components" list, each entry with a
// "type".
json themedScenery(const json& theme, int seed, json& ground) {
  const json& g = theme["ground"];
  json palette = {{"type", "GroundPalette"}};
  for (const char* k : kPaletteKeys) palette[k] = g["palette"][k];
  for (json& c : ground["components"]) {
    if (c["type"] == "MeshRenderer") {
      c["color"] = g["color"];
      if (g.contains("texture")) c["texture"] = g["texture"];
    } else if (c["type"] == "Terrain") {
      for (const char* k : kPaletteKeys) c[k] = g["palette"][k];
    }
  }
  // Appended only after the loop, since growing the list while walking it would invalidate the
  // iteration.
  ground["components"].push_back(std::move(palette));

  json sky = theme["sky"];
  sky["type"] = "Sky";
  // Reference paths start at the object holding the component: ".." climbs from Scenery to its
  // parent, then down to Track.
  json scenery = {{"type", "Scenery"},
                  {"track", "../Track"},
                  {"terrain", "../Track/Terrain"},
                  // as far as the ground is drawn
                  {"reach", 160.0f},
                  {"seed", seed},
                  {"kinds", theme["scatter"]},
                  {"dressing", theme.value("dressing", json::array())}};
  json o = {{"name", "Scenery"}, {"components", json::array({std::move(sky), std::move(scenery)})}};
  // Reading a missing key from the non-const `ground` would insert a null, which the loader
  // rejects as a position.
  if (ground.contains("position")) o["position"] = ground["position"];
  return o;
}

}  // namespace platform
