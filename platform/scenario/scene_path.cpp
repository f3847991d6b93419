// SPDX-License-Identifier: MIT
// Walks the live hierarchy; inactive objects are reachable by name and index but not by tag.
#include "platform/scenario/scene_path.h"

#include <vector>

#include "platform/engine/checked_number.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"

namespace platform {

namespace {

// Empty pieces are kept: a//b gives a, an empty string and b, and an empty input gives one empty
// string, so callers can read element 0 unchecked. The loop goes one step past the last character
// to add the final piece.
std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == sep) {
      out.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

// Depth first in child order. `o` itself is not tested, and an inactive child is skipped with
// everything below it.
SceneObject* taggedBelow(const SceneObject& o, std::string_view tag) {
  for (const auto& c : o.children()) {
    if (!c->activeInHierarchy()) continue;
    if (c->compareTag(tag)) return c.get();
    if (SceneObject* hit = taggedBelow(*c, tag)) return hit;
  }
  return nullptr;
}

// One walk keeps two answers, the first match on an active object and the first on any object, so
// that resolvePath can prefer the active one. Neither is overwritten once set, so the walk can go
// on over further roots.
void withClass(const SceneObject& o, const ClassInfo& cls, PathTarget& active, PathTarget& any) {
  for (const auto& c : o.components()) {
    if (!cls.isA(*c)) continue;
    if (!any.object) any = {const_cast<SceneObject*>(&o), c.get()};
    if (!active.object && o.activeInHierarchy()) active = {const_cast<SceneObject*>(&o), c.get()};
  }
  for (const auto& ch : o.children()) withClass(*ch, cls, active, any);
}

bool followField(PathTarget& t, std::string_view fieldRef, std::string& why) {
  std::string name(fieldRef);
  std::size_t n = 0;
  bool indexed = false;
  // For wheels[2], `open` is 6 and the size 9, so the index is 9 - 6 - 2 = 1 character from
  // position 7. The closing bracket is tested first, which keeps that subtraction from wrapping
  // below zero on input such as "wheels[".
  if (auto open = name.find('['); open != std::string::npos) {
    if (name.back() != ']' ||
        !parseIndex(std::string_view(name).substr(open + 1, name.size() - open - 2), n)) {
      why = "bad field index in \":" + name + "\"";
      return false;
    }
    indexed = true;
    name = name.substr(0, open);
  }
  // Only reference fields count, so a same-named number on one component does not hide a reference
  // on a later one.
  auto fits = [&](Component& c) -> const FieldInfo* {
    if (!c.classInfo()) return nullptr;
    const FieldInfo* f = c.classInfo()->field(name);
    return f && isReference(f->kind) ? f : nullptr;
  };
  Component* owner = nullptr;
  const FieldInfo* field = nullptr;
  // The component the path has reached goes first, so after @Class the field is sought there
  // before the object's other components.
  if (t.component && (field = fits(*t.component))) owner = t.component;
  for (std::size_t i = 0; !owner && i < t.object->components().size(); ++i)
    if ((field = fits(*t.object->components()[i]))) owner = t.object->components()[i].get();
  if (!owner) {
    why = t.object->path() + " has no reference field \"" + name + "\"";
    return false;
  }
  if (indexed && !isList(field->kind)) {
    why = "\"" + name + "\" is not a list";
    return false;
  }
  // Without an index `n` is still 0, so a list field written plainly stands for its first entry.
  SceneObject* o = field->refObject(*owner, n);
  if (!o) {
    // Appended piece by piece: GCC 12 misreads `"[" + std::to_string(n)` as an overlapping copy.
    why = owner->className();
    why += '.';
    why += name;
    if (indexed) {
      why += '[';
      why += std::to_string(n);
      why += ']';
    }
    why += " is empty";
    return false;
  }
  // The component is kept with the object, so a following :field, or a command that wants a
  // component, starts from it.
  t = {o, field->refComponent(*owner, n)};
  return true;
}

}  // namespace

// `t` carries the place reached from segment to segment, and `out` is written only on success.
// Since / and : always split, an object whose name holds either cannot be found by name, but #N
// still reaches it.
bool resolvePath(World& world, std::string_view path, PathTarget& out, std::string& why) {
  PathTarget t;
  bool first = true;
  for (const std::string& segment : split(path, '/')) {
    std::vector<std::string> parts = split(segment, ':');
    const std::string& nav = parts[0];
    std::size_t n = 0;
    if (nav.empty() && !(first && parts.size() > 1)) {
      why = "empty segment in \"" + std::string(path) + "\"";
      return false;
    }
    if (!nav.empty() && nav[0] == '@') {
      if (!first) {
        why = "@Class may only start a path";
        return false;
      }
      const ClassInfo* cls = Registry::instance().find(std::string_view(nav).substr(1));
      if (!cls) {
        why = "no class " + nav.substr(1);
        return false;
      }
      PathTarget active, any;
      for (const auto& r : world.roots()) withClass(*r, *cls, active, any);
      t = active.object ? active : any;
      if (!t.object) {
        why = "no object carries " + cls->name;
        return false;
      }
    } else if (!nav.empty() && nav[0] == '~') {
      const std::string tag = nav.substr(1);
      SceneObject* hit = nullptr;
      if (t.object) {
        hit = taggedBelow(*t.object, tag);
      } else {
        for (const auto& r : world.roots()) {
          if (!r->activeInHierarchy()) continue;
          if (r->compareTag(tag)) hit = r.get();
          if (!hit) hit = taggedBelow(*r, tag);
          if (hit) break;
        }
      }
      if (!hit) {
        why = "no active object tagged \"" + tag + "\"" +
              (t.object ? " under " + t.object->path() : "");
        return false;
      }
      t = {hit, nullptr};
    } else if (!nav.empty() && nav[0] == '#' && parseIndex(std::string_view(nav).substr(1), n)) {
      // N counts from 0, among the roots at the start of a path and among the children after that.
      // A # without a valid index goes on to the lookup by name.
      SceneObject* hit = t.object ? t.object->child(n)
                                  : (n < world.roots().size() ? world.roots()[n].get() : nullptr);
      if (!hit) {
        why = (t.object ? t.object->path() : std::string("the scene")) + " has no child " + nav;
        return false;
      }
      t = {hit, nullptr};
    } else if (!nav.empty()) {
      SceneObject* hit = t.object ? t.object->findChild(nav) : world.findRoot(nav);
      if (!hit) {
        why = "no object " + (t.object ? t.object->path() + "/" : std::string()) + nav;
        return false;
      }
      t = {hit, nullptr};
    }
    for (std::size_t i = 1; i < parts.size(); ++i)
      if (!t.object || !followField(t, parts[i], why)) {
        if (!t.object) why = "a field needs an object before it";
        return false;
      }
    first = false;
  }
  if (!t.object) {
    why = "empty path";
    return false;
  }
  out = t;
  return true;
}

Component* componentOfClass(const PathTarget& target, std::string_view className) {
  const ClassInfo* cls = Registry::instance().find(className);
  if (!cls || !target.object) return nullptr;
  // The path's own component wins over the object's first match, which matters when an object
  // carries several of one class.
  if (target.component && cls->isA(*target.component)) return target.component;
  for (const auto& c : target.object->components())
    if (cls->isA(*c)) return c.get();
  return nullptr;
}

}  // namespace platform
