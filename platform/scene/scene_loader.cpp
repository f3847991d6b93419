// SPDX-License-Identifier: MIT
// Builds detached objects from the file, resolves references by path, and only then hands the
// result over: a bad file never touches the running scene.
#include "platform/scene/scene_loader.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "platform/engine/checked_number.h"
#include "platform/engine/reflection.h"
#include "platform/scene/level_file.h"

namespace platform {

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr int kMaxPrefabDepth = 16;
// Objects in one scene, prefabs expanded. The depth bound alone lets a prefab that uses the next
// ten times (or itself four ways) grow exponentially; no scene of ours comes near this.
constexpr std::size_t kMaxSceneObjects = 100000;
// Objects inside objects (children, and the objects of prefabs they use). Checked before each
// step down, so a hostile file ends in a message rather than a stack overflow.
constexpr int kMaxObjectDepth = 256;
// Brackets inside brackets in one file: an object level costs two (the object and its
// "children" list), and the rest is room for the lists inside component fields.
constexpr int kMaxJsonDepth = 4 * kMaxObjectDepth;
// No scene of ours comes near this; a bigger file is a mistake, and reading it whole would be
// a way to exhaust memory.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

std::string shown(const json& v) {
  std::string s = v.dump();
  return s.size() > 60 ? s.substr(0, 57) + "..." : s;
}

// The deepest bracket nesting in JSON text, strings skipped; stops counting past `limit`. The
// parser and the copies and dumps of a parsed value recurse once per level, so the depth is
// checked on the text before any of them runs.
bool nestsDeeperThan(const std::string& text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

bool readJson(const fs::path& file, json& out, std::string& why) {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (ec || !fs::exists(status)) {
    why = "cannot be read";
    return false;
  }
  if (!fs::is_regular_file(status)) {
    why = "is not a regular file";
    return false;
  }
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) {
    why = "cannot be read";
    return false;
  }
  if (size > kMaxFileBytes) {
    why = "is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "cannot be read";
    return false;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  const std::string text = buf.str();
  if (nestsDeeperThan(text, kMaxJsonDepth)) {
    why = "nests lists and objects more than " + std::to_string(kMaxJsonDepth) + " deep";
    return false;
  }
  try {
    out = json::parse(text);
  } catch (const json::parse_error& e) {
    // e.byte is 1-based; one past the end means the text ran out.
    const std::size_t at = std::min<std::size_t>(e.byte ? e.byte - 1 : 0, text.size());
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
    std::string what = e.what();
    if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
    why = "line " + std::to_string(line) + ": not valid JSON (" + what + ")";
    return false;
  } catch (const json::exception& e) {
    // A number beyond double range, or text that is not UTF-8.
    std::string what = e.what();
    if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
    why = "not usable JSON (" + what + ")";
    return false;
  }
  return true;
}

// A JSON number as a float; false for one beyond the float range.
bool number(const json& v, float& out) { return v.is_number() && toFloat(v.get<double>(), out); }

// A JSON whole number as an int32; false beyond its range. Unsigned ones are compared as such:
// read as int64 the largest would wrap to small negatives.
bool int32Of(const json& v, std::int32_t& out) {
  if (v.is_number_unsigned()) {
    if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX)) return false;
  } else if (!v.is_number_integer()) {
    return false;
  }
  const auto i = v.get<std::int64_t>();
  if (i < INT32_MIN || i > INT32_MAX) return false;
  out = static_cast<std::int32_t>(i);
  return true;
}

bool numbers(const json& v, float* out, std::size_t n) {
  if (!v.is_array() || v.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!number(v[i], out[i])) return false;
  }
  return true;
}

bool hexColor(const json& v, glm::vec4& out) {
  if (!v.is_string()) return false;
  const std::string s = v.get<std::string>();
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  float c[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    const std::string byte = s.substr(i + 1, 2);
    if (byte.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    c[i / 2] = static_cast<float>(std::stoi(byte, nullptr, 16)) / 255.0f;
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

// Writes a JSON value into a non-reference field; false when the value has the wrong type.
bool applyValue(Component& c, const FieldInfo& f, const json& v) {
  switch (f.kind) {
    case FieldKind::Bool:
      if (!v.is_boolean()) return false;
      *static_cast<bool*>(f.address(c)) = v.get<bool>();
      return true;
    case FieldKind::Int:
      return int32Of(v, *static_cast<std::int32_t*>(f.address(c)));
    case FieldKind::Float:
      return number(v, *static_cast<float*>(f.address(c)));
    case FieldKind::Double:
      if (!v.is_number()) return false;
      *static_cast<double*>(f.address(c)) = v.get<double>();
      return true;
    case FieldKind::String:
      if (!v.is_string()) return false;
      *static_cast<std::string*>(f.address(c)) = v.get<std::string>();
      return true;
    case FieldKind::Vec2:
      return numbers(v, &static_cast<glm::vec2*>(f.address(c))->x, 2);
    case FieldKind::Vec3:
      return numbers(v, &static_cast<glm::vec3*>(f.address(c))->x, 3);
    case FieldKind::Vec4:
      return numbers(v, &static_cast<glm::vec4*>(f.address(c))->x, 4) ||
             hexColor(v, *static_cast<glm::vec4*>(f.address(c)));
    case FieldKind::Quat: {
      glm::vec3 e;
      if (!numbers(v, &e.x, 3)) return false;
      *static_cast<glm::quat*>(f.address(c)) = eulerToQuat(e);
      return true;
    }
    case FieldKind::Enum:
      if (v.is_string()) {
        for (const auto& [n, val] : f.enumNames)
          if (n == v.get<std::string>()) return f.setEnum(c, val), true;
        return false;
      }
      if (std::int32_t i; int32Of(v, i)) return f.setEnum(c, i), true;
      return false;
    case FieldKind::FloatList: {
      if (!v.is_array()) return false;
      std::vector<float> out;
      for (const auto& e : v) {
        float x;
        if (!number(e, x)) return false;
        out.push_back(x);
      }
      *static_cast<std::vector<float>*>(f.address(c)) = std::move(out);
      return true;
    }
    case FieldKind::IntList: {
      if (!v.is_array()) return false;
      std::vector<std::int32_t> out;
      for (const auto& e : v) {
        std::int32_t i;
        if (!int32Of(e, i)) return false;
        out.push_back(i);
      }
      *static_cast<std::vector<std::int32_t>*>(f.address(c)) = std::move(out);
      return true;
    }
    case FieldKind::StringList: {
      if (!v.is_array()) return false;
      std::vector<std::string> out;
      for (const auto& e : v) {
        if (!e.is_string()) return false;
        out.push_back(e.get<std::string>());
      }
      *static_cast<std::vector<std::string>*>(f.address(c)) = std::move(out);
      return true;
    }
    default:
      return false;
  }
}

std::string expectedText(const FieldInfo& f) {
  if (f.kind != FieldKind::Enum) return fieldKindName(f.kind);
  std::string s = "one of";
  for (const auto& [n, v] : f.enumNames) s += " \"" + n + "\"";
  return s;
}

class Builder {
 public:
  // Prefabs are looked up in `dir` and must lie inside one of `roots`.
  Builder(World& world, const fs::path& dir, std::vector<fs::path> roots,
          std::vector<std::string>& errors)
      : world_(world), dir_(dir), roots_(std::move(roots)), errors_(errors) {}

  // `depth` counts prefab uses inside prefab files, `level` objects inside objects.
  std::unique_ptr<SceneObject> object(const json& entry, const std::string& file,
                                      const std::string& parent, int depth, bool isRoot,
                                      int level = 0) {
    if (tooMany_) return nullptr;  // said once; the rest of the file is not built
    if (++objects_ > kMaxSceneObjects) {
      tooMany_ = true;
      std::string chain;
      for (const std::string& p : prefabChain_) chain += (chain.empty() ? "" : " > ") + p;
      error(file, parent.empty() ? "(root)" : parent,
            "more than " + std::to_string(kMaxSceneObjects) + " objects" +
                (chain.empty() ? std::string() : "; stopped in the prefab chain " + chain));
      return nullptr;
    }
    std::string where = file;
    json expanded;
    const json* jp = &entry;
    // The prefabs this object comes from, for as long as its children are built.
    struct ChainEntry {
      std::vector<std::string>* chain = nullptr;
      ~ChainEntry() {
        if (chain) chain->pop_back();
      }
    } inChain;
    if (entry.is_object() && entry.contains("prefab")) {
      expanded = entry;
      if (!expandPrefab(expanded, file, parent, depth)) return nullptr;
      where = file + " (prefab " + expanded["prefabFile"].get<std::string>() + ")";
      prefabChain_.push_back(expanded["prefabFile"].get<std::string>());
      inChain.chain = &prefabChain_;
      jp = &expanded;
    } else if (entry.is_object() && entry.contains("level")) {
      expanded = entry;
      if (!expandLevel(expanded, file, parent)) return nullptr;
      where = file + " (level " + expanded["prefabFile"].get<std::string>() + ")";
      jp = &expanded;
    }
    const json& j = *jp;
    if (!j.is_object()) {
      error(file, parent.empty() ? "(root)" : parent, "an object entry must be a JSON object");
      return nullptr;
    }
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
      error(file, parent.empty() ? "(root)" : parent + "/?", "every object needs a \"name\"");
      return nullptr;
    }
    const std::string name = j["name"].get<std::string>();
    const std::string path = parent.empty() ? name : parent + "/" + name;
    static const std::set<std::string> known = {
        "name",       "tag",      "active", "keepForRun", "position",      "rotation", "scale",
        "components", "children", "prefab", "prefabFile", "levelChosenBy", "comment"};
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!known.count(it.key())) error(where, path, "unknown key \"" + it.key() + "\"");

    auto o = world_.createDetached(name);
    if (j.contains("tag")) {
      if (j["tag"].is_string())
        o->setTag(j["tag"].get<std::string>());
      else
        error(where, path, "\"tag\" must be text");
    }
    if (j.contains("active")) {
      if (j["active"].is_boolean())
        o->setActive(j["active"].get<bool>());
      else
        error(where, path, "\"active\" must be true or false");
    }
    if (j.contains("keepForRun")) {
      if (!j["keepForRun"].is_boolean())
        error(where, path, "\"keepForRun\" must be true or false");
      else if (j["keepForRun"].get<bool>()) {
        if (!isRoot)
          error(where, path, "only a root object can be kept for the run");
        else
          world_.keepForRun(*o);
      }
    }
    Transform& t = o->transform();
    glm::vec3 v;
    if (j.contains("position")) {
      if (numbers(j["position"], &v.x, 3))
        t.setLocalPosition(v);
      else
        error(where, path, "\"position\" must be [x, y, z]");
    }
    if (j.contains("rotation")) {
      glm::vec3 e;
      if (numbers(j["rotation"], &e.x, 3))
        t.setLocalEulerAngles(e);
      else
        error(where, path, "\"rotation\" must be [x, y, z] in degrees");
    }
    if (j.contains("scale")) {
      if (numbers(j["scale"], &v.x, 3))
        t.setLocalScale(v);
      else
        error(where, path, "\"scale\" must be [x, y, z]");
    }

    if (j.contains("components")) {
      if (!j["components"].is_array())
        error(where, path, "\"components\" must be a list");
      else
        for (const auto& cj : j["components"]) component(*o, cj, j["components"], where, path);
    }
    const std::optional<std::size_t> played =
        j.contains("levelChosenBy") ? chosenLevel(j, where, path) : std::nullopt;
    if (j.contains("children")) {
      if (!j["children"].is_array()) {
        error(where, path, "\"children\" must be a list");
      } else if (!j["children"].empty() && level + 1 >= kMaxObjectDepth) {
        error(where, path,
              "objects nest more than " + std::to_string(kMaxObjectDepth) + " levels deep");
      } else {
        std::size_t levelUses = 0;
        for (const auto& ch : j["children"]) {
          const bool levelUse = ch.is_object() && ch.contains("level");
          const bool standIn = levelUse && played && levelUses != *played;
          if (levelUse) ++levelUses;
          if (auto child = object(standIn ? standInFor(ch) : ch, file, path,
                                  jp == &expanded ? depth + 1 : depth, false, level + 1))
            o->addChild(std::move(child));
        }
      }
    }
    built_.push_back(o.get());
    return o;
  }

  void resolve(const std::vector<std::unique_ptr<SceneObject>>& roots) {
    for (const PendingRef& r : refs_) {
      r.field->clearRef(*r.component);
      const bool list = isList(r.field->kind);
      if (list && !r.value.is_array()) {
        fieldError(r, "expected " + std::string(fieldKindName(r.field->kind)) + ", found " +
                          shown(r.value));
        continue;
      }
      const json items = list ? r.value : json::array({r.value});
      for (const auto& item : items) {
        if (item.is_null()) {
          if (list) r.field->assignRef(*r.component, nullptr);
          continue;
        }
        if (!item.is_string()) {
          fieldError(r, "expected an object path, found " + shown(item));
          continue;
        }
        const std::string p = item.get<std::string>();
        SceneObject* target = find(roots, *r.holder, p);
        if (!target) {
          fieldError(r, "no object at \"" + p + "\"");
          continue;
        }
        if (!r.field->assignRef(*r.component, target)) {
          const ClassInfo* want = Registry::instance().find(r.field->refType);
          fieldError(
              r, "\"" + p + "\" has no " + (want ? want->name : "component of the needed type"));
        }
      }
    }
    for (SceneObject* o : built_)
      for (const auto& c : o->components()) {
        const ClassInfo* info = c->classInfo();
        if (!info) continue;
        for (const FieldInfo& f : info->fields)
          if (f.required && isReference(f.kind) && f.refCount(*c) == 0)
            error(fileOf_[o], o->path(),
                  info->name + "." + f.name + ": required reference is empty");
      }
  }

 private:
  struct PendingRef {
    SceneObject* holder;
    Component* component;
    const FieldInfo* field;
    json value;
    std::string file;
    std::string path;
    std::string className;
  };

  // Which of the object's level uses is played (its place among them, from 0), read from the
  // whole-number static that "levelChosenBy": "Class.field" names, 1 for the first. A value that
  // names none of them (no level chosen yet, a development run) plays them all.
  std::optional<std::size_t> chosenLevel(const json& j, const std::string& file,
                                         const std::string& path) {
    const json& by = j["levelChosenBy"];
    const std::string text = by.is_string() ? by.get<std::string>() : std::string();
    const std::size_t dot = text.find('.');
    const StaticFieldInfo* s =
        dot == std::string::npos
            ? nullptr
            : Registry::instance().findStatic(text.substr(0, dot), text.substr(dot + 1));
    if (!s || s->kind != FieldKind::Int) {
      error(file, path, "\"levelChosenBy\" must name a whole-number static as \"Class.field\"");
      return std::nullopt;
    }
    const std::int64_t n = *static_cast<const std::int32_t*>(s->address);
    std::int64_t uses = 0;
    if (j.contains("children") && j["children"].is_array())
      for (const auto& ch : j["children"])
        if (ch.is_object() && ch.contains("level")) ++uses;
    if (n < 1 || n > uses) return std::nullopt;
    return static_cast<std::size_t>(n - 1);
  }

  // A level use that is not played: only what choosing a level switches and places (its name,
  // tag, flag and pose), so references to the root still resolve. Its level file is not read,
  // nor its components, children or the behaviours it lends.
  static json standInFor(const json& use) {
    json s = json::object();
    for (const char* key : {"name", "tag", "active", "position", "rotation", "scale"})
      if (use.contains(key)) s[key] = use[key];
    return s;
  }

  void error(const std::string& file, const std::string& path, const std::string& what) {
    errors_.push_back(file + ": " + path + ": " + what);
  }
  void fieldError(const PendingRef& r, const std::string& what) {
    error(r.file, r.path, r.className + "." + r.field->name + ": " + what);
  }

  // What the object's `from` component in the file says of the fields `cj` leaves out.
  static json withUnsetFields(const json& cj, const json& siblings, const ClassInfo& info) {
    json filled = cj;
    for (const json& other : siblings) {
      if (!other.is_object() || other.value("type", json()) != info.fieldsFrom) continue;
      for (const std::string& f : info.fieldsFromNames)
        if (!cj.contains(f) && other.contains(f)) filled[f] = other[f];
      break;
    }
    return filled;
  }

  void component(SceneObject& o, const json& given, const json& siblings, const std::string& file,
                 const std::string& path) {
    if (!given.is_object() || !given.contains("type") || !given["type"].is_string()) {
      error(file, path, "a component needs a \"type\"");
      return;
    }
    const std::string type = given["type"].get<std::string>();
    const ClassInfo* info = Registry::instance().find(type);
    if (!info || !info->create) {
      error(file, path, "unknown component \"" + type + "\"");
      return;
    }
    json filled;
    if (!info->fieldsFrom.empty()) filled = withUnsetFields(given, siblings, *info);
    const json& cj = info->fieldsFrom.empty() ? given : filled;
    std::unique_ptr<Component> c = info->create();
    for (auto it = cj.begin(); it != cj.end(); ++it) {
      const std::string& key = it.key();
      if (key == "type" || key == "comment") continue;
      if (key == "enabled") {
        if (it->is_boolean())
          c->setEnabled(it->get<bool>());
        else
          error(file, path, type + ".enabled: expected bool, found " + shown(*it));
        continue;
      }
      const FieldInfo* f = info->field(key);
      if (!f) {
        error(file, path, type + "." + key + ": unknown field");
        continue;
      }
      if (isReference(f->kind)) {
        refs_.push_back({&o, c.get(), f, *it, file, path, type});
      } else if (!applyValue(*c, *f, *it)) {
        const bool range =
            it->is_number() &&
            (f->kind == FieldKind::Float || (f->kind == FieldKind::Int && it->is_number_integer()));
        error(file, path,
              type + "." + key + ": " +
                  (range ? shown(*it) + " is out of range"
                         : "expected " + expectedText(*f) + ", found " + shown(*it)));
      }
    }
    for (const FieldInfo& f : info->fields)
      if (f.check)
        if (const std::string why = f.check(*c); !why.empty())
          error(file, path, type + "." + f.name + ": " + why);
    o.addComponent(std::move(c));
    fileOf_[&o] = file;
  }

  // Lays a use's overrides over an object of its prefab: plain keys replace, components merge
  // into the first unmatched one of their type (or are added), children merge into the child
  // of the same name (or are added).
  bool mergeInto(json& base, const json& use, const std::string& file, const std::string& where) {
    for (const char* key :
         {"name", "tag", "active", "keepForRun", "position", "rotation", "scale", "comment"})
      if (use.contains(key)) base[key] = use[key];
    if (use.contains("components")) {
      if (!use["components"].is_array()) {
        error(file, where, "\"components\" must be a list");
        return false;
      }
      json& comps = base["components"];
      if (!comps.is_array()) comps = json::array();
      std::vector<bool> merged(comps.size(), false);
      for (const auto& oc : use["components"]) {
        bool done = false;
        for (std::size_t i = 0; i < comps.size() && !done; ++i) {
          if (merged[i] || !oc.contains("type") || comps[i].value("type", "") != oc["type"])
            continue;
          for (auto it = oc.begin(); it != oc.end(); ++it) comps[i][it.key()] = it.value();
          merged[i] = done = true;
        }
        if (!done) {
          comps.push_back(oc);
          merged.push_back(true);
        }
      }
    }
    if (use.contains("children")) {
      if (!use["children"].is_array()) {
        error(file, where, "\"children\" must be a list");
        return false;
      }
      json& kids = base["children"];
      if (!kids.is_array()) kids = json::array();
      for (const auto& ch : use["children"]) {
        json* same = nullptr;
        if (ch.is_object() && ch.contains("name") && !ch.contains("prefab"))
          for (auto& k : kids)
            if (k.is_object() && k.contains("name") && k["name"] == ch["name"]) {
              same = &k;
              break;
            }
        if (!same)
          kids.push_back(ch);
        else if (!mergeInto(*same, ch, file, where + "/" + ch["name"].get<std::string>()))
          return false;
      }
    }
    return true;
  }

  bool expandPrefab(json& use, const std::string& file, const std::string& parent, int depth) {
    const std::string where = parent.empty() ? "(root)" : parent;
    if (!use["prefab"].is_string()) {
      error(file, where, "\"prefab\" must be a file name");
      return false;
    }
    const std::string name = use["prefab"].get<std::string>();
    if (depth >= kMaxPrefabDepth) {
      error(file, where, "prefab \"" + name + "\" nests too deep (a prefab that uses itself?)");
      return false;
    }
    fs::path found;
    std::string why;
    if (!inside(name, found, why)) {
      error(file, where, "prefab \"" + name + "\" " + why);
      return false;
    }
    auto cached = prefabFiles_.find(found);
    if (cached == prefabFiles_.end()) {
      json read;
      if (!readJson(found, read, why)) {
        error(file, where, "prefab \"" + name + "\" " + why);
        return false;
      }
      cached = prefabFiles_.emplace(found, std::move(read)).first;
    }
    json base = cached->second;
    if (base.is_object() && base.contains("prefab") && !expandPrefab(base, name, where, depth + 1))
      return false;
    if (!base.is_object()) {
      error(name, "(root)", "a prefab file holds one object");
      return false;
    }
    if (!mergeInto(base, use, file, where)) return false;
    base.erase("prefab");
    base["prefabFile"] = name;
    use = std::move(base);
    return true;
  }

  // A prefab name relative to the scene's folder that stays inside the game's scenes or the
  // scene's own folder once links and ".." are resolved: a scene file must not read arbitrary
  // files of the machine (a device that never ends, a system file echoed in an error).
  bool inside(const std::string& name, fs::path& found, std::string& why) const {
    const fs::path relative(name);
    if (name.empty() || relative.is_absolute() || relative.has_root_name()) {
      why = "must be a path relative to the scene's folder";
      return false;
    }
    std::error_code ec;
    found = fs::weakly_canonical(dir_ / relative, ec);
    if (ec) {
      why = "cannot be read";
      return false;
    }
    for (const fs::path& root : roots_) {
      const fs::path base = fs::weakly_canonical(root, ec);
      if (ec) continue;
      const fs::path rel = found.lexically_relative(base);
      if (!rel.empty() && *rel.begin() != "..") return true;
    }
    why = "lies outside the game's scene and level folders";
    return false;
  }

  // A level file's objects (see level_file.h), with the use's keys laid over them.
  bool expandLevel(json& use, const std::string& file, const std::string& parent) {
    const std::string where =
        (parent.empty() ? "" : parent + "/") + use.value("name", std::string("(level)"));
    if (!use["level"].is_string()) {
      error(file, where, "\"level\" must be a file name");
      return false;
    }
    const std::string name = use["level"].get<std::string>();
    // Level files are held to the same folders and sizes as prefabs.
    fs::path found;
    std::string why;
    json doc;
    if (!inside(name, found, why) || !readJson(found, doc, why)) {
      error(file, where, "level file " + name + " " + why);
      return false;
    }
    // The kinds table beside the level file, else the game's own (a level written for a test
    // places the game's kinds).
    const fs::path kindsDir =
        fs::exists(found.parent_path() / "kinds.json") ? found.parent_path() : roots_[1];
    // One table for every level that uses it: twenty levels read it once.
    auto table = kindsTables_.find(kindsDir);
    if (table == kindsTables_.end()) {
      const LevelDataReader read = [this, &kindsDir](const std::string& n, json& out,
                                                     std::string& whyNot) {
        return readLevelData(kindsDir / n, out, whyNot);
      };
      KindsTable kinds;
      if (!loadKindsTable(read, kinds, why)) {
        error(file, where, "level file " + name + ": " + why);
        return false;
      }
      table = kindsTables_.emplace(kindsDir, std::move(kinds)).first;
    }
    json base;
    if (!platform::expandLevel(doc, found.filename().string(), table->second, base, why)) {
      error(file, where, "level file " + name + ": " + why);
      return false;
    }
    json overrides = use;
    overrides.erase("level");
    Lent lent{{}, json::array(), where, file};
    if (base.contains("lends")) {
      lent.components = std::move(base["lends"]);
      base.erase("lends");
    }
    if (overrides.contains("carriedBy")) {
      const json& to = overrides["carriedBy"];
      if (!to.is_array()) {
        error(file, where, "\"carriedBy\" must be a list of object paths");
        return false;
      }
      for (const json& t : to) {
        if (!t.is_string()) {
          error(file, where, "\"carriedBy\" must be a list of object paths");
          return false;
        }
        lent.to.push_back(t.get<std::string>());
      }
      overrides.erase("carriedBy");
    }
    // Without "carriedBy" the level's set-piece behaviours go to no one (a level on its own).
    if (!lent.to.empty() && !lent.components.empty()) lent_.push_back(std::move(lent));
    if (!mergeInto(base, overrides, file, where)) return false;
    base["prefabFile"] = name;
    use = std::move(base);
    return true;
  }

  // The kinds table and its prefabs, held to the same folders as prefabs and read once.
  bool readLevelData(const fs::path& p, json& out, std::string& why) {
    std::error_code ec;
    const fs::path found = fs::weakly_canonical(p, ec);
    bool ok = !ec;
    for (const fs::path& root : roots_) {
      if (!ok) break;
      const fs::path rel = found.lexically_relative(fs::weakly_canonical(root, ec));
      if (!ec && !rel.empty() && *rel.begin() != "..") {
        auto cached = prefabFiles_.find(found);
        if (cached == prefabFiles_.end()) {
          json read;
          if (!readJson(found, read, why)) return false;
          cached = prefabFiles_.emplace(found, std::move(read)).first;
        }
        out = cached->second;
        return true;
      }
    }
    why = ok ? "lies outside the game's scene and level folders" : "cannot be read";
    return false;
  }

 public:
  // The components levels lend to the objects their uses name in "carriedBy" (the player's
  // cars), added after every object is built and before references are resolved. A reference
  // "./X" in them is the level root's X.
  void lend(const std::vector<std::unique_ptr<SceneObject>>& roots) {
    for (const Lent& l : lent_)
      for (const std::string& to : l.to) {
        SceneObject* target = roots.empty() ? nullptr : find(roots, *roots.front(), to);
        if (!target || to.rfind(".", 0) == 0) {
          error(l.file, l.levelPath, "carriedBy: no object at \"" + to + "\"");
          continue;
        }
        for (json c : l.components) {
          const ClassInfo* info = c.contains("type") && c["type"].is_string()
                                      ? Registry::instance().find(c["type"].get<std::string>())
                                      : nullptr;
          if (info)
            for (auto it = c.begin(); it != c.end(); ++it) {
              const FieldInfo* f = info->field(it.key());
              if (!f || !isReference(f->kind)) continue;
              auto fromLevel = [&](json& v) {
                if (v.is_string() && v.get<std::string>().rfind("./", 0) == 0)
                  v = l.levelPath + v.get<std::string>().substr(1);
              };
              if (it->is_array())
                for (json& v : *it) fromLevel(v);
              else
                fromLevel(*it);
            }
          component(*target, c, l.components, l.file, target->path());
        }
      }
  }

 private:
  static SceneObject* step(SceneObject* at, const std::string& seg) {
    if (seg.size() > 1 && seg[0] == '#') {
      std::size_t n;
      return parseIndex(std::string_view(seg).substr(1), n) ? at->child(n) : nullptr;
    }
    return at->findChild(seg);
  }

  static SceneObject* find(const std::vector<std::unique_ptr<SceneObject>>& roots,
                           SceneObject& holder, const std::string& p) {
    std::vector<std::string> segs;
    std::stringstream ss(p);
    for (std::string s; std::getline(ss, s, '/');) segs.push_back(s);
    if (segs.empty()) return nullptr;
    SceneObject* at = nullptr;
    std::size_t i = 0;
    if (segs[0] == "." || segs[0] == "..") {
      at = &holder;
    } else {
      const std::string& first = segs[0];
      if (first.size() > 1 && first[0] == '#') {
        std::size_t n;
        at = parseIndex(std::string_view(first).substr(1), n) && n < roots.size() ? roots[n].get()
                                                                                  : nullptr;
      } else {
        for (const auto& r : roots)
          if (r->name() == first) {
            at = r.get();
            break;
          }
      }
      i = 1;
    }
    for (; at && i < segs.size(); ++i) {
      if (segs[i] == ".") continue;
      at = segs[i] == ".." ? at->parent() : step(at, segs[i]);
    }
    return at;
  }

  World& world_;
  const fs::path& dir_;
  std::vector<fs::path> roots_;
  std::vector<std::string>& errors_;
  std::vector<PendingRef> refs_;
  struct Lent {
    std::vector<std::string> to;
    json components;
    std::string levelPath, file;
  };
  std::vector<Lent> lent_;
  std::map<fs::path, KindsTable> kindsTables_;
  std::vector<SceneObject*> built_;
  std::map<SceneObject*, std::string> fileOf_;
  std::size_t objects_ = 0;
  bool tooMany_ = false;
  std::vector<std::string> prefabChain_;
  // Each prefab file is read once per scene, however many times it is used.
  std::map<fs::path, json> prefabFiles_;
};

}  // namespace

bool readJsonFile(const fs::path& file, json& out, std::string& why) {
  return readJson(file, out, why);
}

SceneLibrary::SceneLibrary(fs::path scenesDir, std::vector<std::string> buildList)
    : dir_(std::move(scenesDir)), buildList_(std::move(buildList)) {}

int SceneLibrary::buildIndexOf(const fs::path& file) const {
  std::error_code ec;
  for (std::size_t i = 0; i < buildList_.size(); ++i)
    if (fs::equivalent(dir_ / buildList_[i], file, ec)) return static_cast<int>(i);
  return -1;
}

bool SceneLibrary::build(World& world, int index, SceneBuild& out,
                         std::vector<std::string>& errors) const {
  if (index < 0 || static_cast<std::size_t>(index) >= buildList_.size()) {
    errors.push_back("no scene with build index " + std::to_string(index));
    return false;
  }
  return buildFile(world, dir_ / buildList_[static_cast<std::size_t>(index)], out, errors);
}

bool SceneLibrary::buildFile(World& world, const fs::path& file, SceneBuild& out,
                             std::vector<std::string>& errors) const {
  const std::size_t before = errors.size();
  const std::string label = file.string();
  json doc;
  std::string why;
  if (!readJson(file, doc, why)) {
    errors.push_back(file.string() + ": " + why);
    return false;
  }
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    errors.push_back(label + ": a scene file is an object with an \"objects\" list");
    return false;
  }
  // Prefabs are looked up beside the scene that uses them.
  const fs::path dir = file.has_parent_path() ? file.parent_path() : dir_;
  // Level files sit in the assets' levels folder beside the scenes.
  Builder b(world, dir, {dir_, dir_.parent_path() / "levels", dir}, errors);
  SceneBuild build;
  for (const auto& oj : doc["objects"])
    if (auto o = b.object(oj, label, "", 0, true)) build.roots.push_back(std::move(o));
  b.lend(build.roots);
  b.resolve(build.roots);
  if (errors.size() != before) return false;
  build.buildIndex = buildIndexOf(file);
  build.name = doc.value("scene", file.stem().string());
  out = std::move(build);
  return true;
}

World::SceneProvider SceneLibrary::provider(World& world) const {
  return [this, &world](int index, SceneBuild& out, std::string& error) {
    std::vector<std::string> errors;
    if (build(world, index, out, errors)) return true;
    error.clear();
    for (const auto& e : errors) error += (error.empty() ? "" : "\n") + e;
    return false;
  };
}

}  // namespace platform
