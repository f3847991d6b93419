// SPDX-License-Identifier: MIT
// The class table and the text forms of field values.
#include "platform/engine/reflection.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/engine/checked_number.h"
#include "platform/engine/transform.h"

namespace platform {

// Converts component fields and static fields to text, sets them from text and compares them with
// expected text. The stored kind selects the type to which an untyped address is cast, so it must
// match the real variable. Lookups in the class and static tables are linear and give nullptr on a
// miss. The parsers and formatters in the unnamed namespace serve fields and statics alike, and
// setters report failure by returning false with a reason in `why`.
const char* fieldKindName(FieldKind k) {
  switch (k) {
    case FieldKind::Bool:
      return "bool";
    case FieldKind::Int:
      return "integer";
    case FieldKind::Float:
      return "number";
    case FieldKind::Double:
      return "number";
    case FieldKind::String:
      return "text";
    case FieldKind::Vec2:
      return "[x, y]";
    case FieldKind::Vec3:
      return "[x, y, z]";
    case FieldKind::Vec4:
      return "[r, g, b, a]";
    case FieldKind::Quat:
      return "[x, y, z] angles in degrees";
    case FieldKind::Enum:
      return "name";
    case FieldKind::ObjectRef:
      return "object path";
    case FieldKind::ComponentRef:
      return "object path";
    case FieldKind::ObjectRefList:
      return "list of object paths";
    case FieldKind::ComponentRefList:
      return "list of object paths";
    case FieldKind::FloatList:
      return "list of numbers";
    case FieldKind::IntList:
      return "list of integers";
    case FieldKind::StringList:
      return "list of texts";
  }
  return "?";
}

// The result points into `fields` itself, not at a copy.
const FieldInfo* ClassInfo::field(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OperationInfo* ClassInfo::operation(std::string_view n) const {
  for (const auto& o : operations)
    if (o.name == n) return &o;
  return nullptr;
}

Registry& Registry::instance() {
  // Built on the first call, so code that runs during static initialisation can already use it.
  static Registry registry;
  return registry;
}

const ClassInfo* Registry::find(std::string_view name) const {
  for (const auto& c : classes_)
    if (c.name == name) return &c;
  return nullptr;
}

// Matches the exact type only: a derived class does not find its base's entry.
const ClassInfo* Registry::find(std::type_index type) const {
  for (const auto& c : classes_)
    if (c.type == type) return &c;
  return nullptr;
}

const StaticFieldInfo* Registry::findStatic(std::string_view cls, std::string_view name) const {
  for (const auto& s : statics_)
    if (s.className == cls && s.name == name) return &s;
  return nullptr;
}

void Registry::resetStatics() const {
  for (const auto& s : statics_) s.reset();
}

namespace {

// Whole numbers below 1e15 print in full, so 1234567 stays "1234567" where %.6g would give
// "1.23457e+06". Other values keep six significant digits, which hides float widening: 0.1f is
// about 0.100000001 as a double and prints as "0.1".
std::string numberText(double v) {
  if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

bool parseDouble(std::string_view t, double& out) {
  // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
  std::string s(t);
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // The whole text must be consumed: "1.5x" stops at the x and is refused, and so is empty text.
  return !s.empty() && end == s.c_str() + s.size();
}

bool parseInt(std::string_view t, std::int32_t& out) {
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  // from_chars takes no leading blank or '+', and reports a value outside 32 bits through ec.
  // "12.5" stops at the point, so the end check refuses it.
  return ec == std::errc() && p == t.data() + t.size();
}

bool parseBool(std::string_view t, bool& out) {
  if (t == "true" || t == "1") return out = true, true;
  // The comma matters: the assignment itself yields false, which would tell the caller that
  // parsing failed.
  if (t == "false" || t == "0") return out = false, true;
  return false;
}

// Reads exactly n numbers separated by whitespace. With n = 2, "1 2 3" leaves "3" for the final
// read and is refused, while trailing blanks are accepted.
bool parseNumbers(std::string_view t, float* out, int n) {
  std::istringstream in{std::string(t)};
  for (int i = 0; i < n; ++i)
    if (!(in >> out[i])) return false;
  std::string rest;
  return !(in >> rest);
}

// The tolerance scales with b, the expected value, but never drops below 1e-4: an expected 2000
// allows a difference of 0.2, and an expected 0.5 allows 0.0001.
bool near(double a, double b) { return std::abs(a - b) <= 1e-4 * std::max(1.0, std::abs(b)); }

// Appends a word of a space-separated list. (Appending in place, rather than building
// `" " + word` first, also keeps GCC 12's overlap check from misfiring inside std::string.)
void addWord(std::string& s, std::string_view word, bool first) {
  if (!first) s += ' ';
  s += word;
}

// v points at the first of n adjacent floats; callers pass the address of a vector's x.
std::string vecText(const float* v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) addWord(s, numberText(v[i]), i == 0);
  return s;
}

std::string objectText(SceneObject* o) { return o ? o->path() : "none"; }

}  // namespace

std::string fieldText(Component& c, const FieldInfo& f) {
  switch (f.kind) {
    case FieldKind::Bool:
      return *static_cast<bool*>(f.address(c)) ? "true" : "false";
    case FieldKind::Int:
      return std::to_string(*static_cast<std::int32_t*>(f.address(c)));
    case FieldKind::Float:
      return numberText(*static_cast<float*>(f.address(c)));
    case FieldKind::Double:
      return numberText(*static_cast<double*>(f.address(c)));
    case FieldKind::String:
      return *static_cast<std::string*>(f.address(c));
    case FieldKind::Vec2:
      return vecText(&static_cast<glm::vec2*>(f.address(c))->x, 2);
    case FieldKind::Vec3:
      return vecText(&static_cast<glm::vec3*>(f.address(c))->x, 3);
    case FieldKind::Vec4:
      return vecText(&static_cast<glm::vec4*>(f.address(c))->x, 4);
    case FieldKind::Quat: {
      // Shown as three angles, the same form that setFieldFromText reads back through eulerToQuat.
      const glm::vec3 e = quatToEuler(*static_cast<glm::quat*>(f.address(c)));
      return vecText(&e.x, 3);
    }
    case FieldKind::Enum: {
      const int v = f.getEnum(c);
      for (const auto& [n, val] : f.enumNames)
        if (val == v) return n;
      // A value without a name is written as its number, which setFieldFromText also accepts.
      return std::to_string(v);
    }
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef:
      return objectText(f.refObject(c, 0));
    case FieldKind::ObjectRefList:
    case FieldKind::ComponentRefList: {
      // References that resolve to no object still take a place in the list, as "none".
      std::string s;
      for (std::size_t i = 0, n = f.refCount(c); i < n; ++i)
        addWord(s, objectText(f.refObject(c, i)), i == 0);
      return s;
    }
    case FieldKind::FloatList: {
      std::string s;
      for (float v : *static_cast<std::vector<float>*>(f.address(c)))
        addWord(s, numberText(v), s.empty());
      return s;
    }
    case FieldKind::IntList: {
      std::string s;
      for (int v : *static_cast<std::vector<std::int32_t>*>(f.address(c)))
        addWord(s, std::to_string(v), s.empty());
      return s;
    }
    case FieldKind::StringList: {
      std::string s;
      for (const auto& v : *static_cast<std::vector<std::string>*>(f.address(c)))
        addWord(s, v, s.empty());
      return s;
    }
  }
  return {};
}

bool setFieldFromText(Component& c, const FieldInfo& f, std::string_view t, std::string& why) {
  // Filled in before parsing so that every refusal below has a reason; it means nothing when the
  // result is true.
  why = std::string("expected ") + fieldKindName(f.kind);
  switch (f.kind) {
    case FieldKind::Bool:
      return parseBool(t, *static_cast<bool*>(f.address(c)));
    case FieldKind::Int:
      return parseInt(t, *static_cast<std::int32_t*>(f.address(c)));
    case FieldKind::Float:
    case FieldKind::Double: {
      double v;
      if (!parseDouble(t, v)) return false;
      // Text such as "1e39" parses as a double but exceeds the float range, so toFloat refuses it
      // and leaves the field alone.
      if (f.kind == FieldKind::Float) return toFloat(v, *static_cast<float*>(f.address(c)));
      *static_cast<double*>(f.address(c)) = v;
      return true;
    }
    case FieldKind::String:
      *static_cast<std::string*>(f.address(c)) = std::string(t);
      return true;
    case FieldKind::Vec2:
      return parseNumbers(t, &static_cast<glm::vec2*>(f.address(c))->x, 2);
    case FieldKind::Vec3:
      return parseNumbers(t, &static_cast<glm::vec3*>(f.address(c))->x, 3);
    case FieldKind::Vec4:
      return parseNumbers(t, &static_cast<glm::vec4*>(f.address(c))->x, 4);
    case FieldKind::Quat: {
      glm::vec3 e;
      // Parsed into a local first, so the quaternion changes only once all three angles have been
      // read.
      if (!parseNumbers(t, &e.x, 3)) return false;
      *static_cast<glm::quat*>(f.address(c)) = eulerToQuat(e);
      return true;
    }
    case FieldKind::Enum: {
      // Names are tried before numbers. The comma discards whatever setEnum gives back and returns
      // true.
      for (const auto& [n, val] : f.enumNames)
        if (n == t) return f.setEnum(c, val), true;
      std::int32_t v;
      if (!parseInt(t, v)) return false;
      f.setEnum(c, v);
      return true;
    }
    // References and lists end up here, and the general reason is replaced because no text would
    // be accepted.
    default:
      why = "this field cannot be set from a scenario";
      return false;
  }
}

// Numbers and vectors are compared by value within near's tolerance, so the printed "0.333333"
// matches a stored third. Kinds without a case, quaternions among them, must equal the fieldText
// form character for character.
bool fieldEquals(Component& c, const FieldInfo& f, std::string_view expected) {
  switch (f.kind) {
    case FieldKind::Bool: {
      bool e;
      return parseBool(expected, e) && e == *static_cast<bool*>(f.address(c));
    }
    case FieldKind::Int:
    case FieldKind::Float:
    case FieldKind::Double: {
      double e;
      if (!parseDouble(expected, e)) return false;
      const double v = f.kind == FieldKind::Int     ? *static_cast<std::int32_t*>(f.address(c))
                       : f.kind == FieldKind::Float ? *static_cast<float*>(f.address(c))
                                                    : *static_cast<double*>(f.address(c));
      return near(v, e);
    }
    case FieldKind::Vec2:
    case FieldKind::Vec3:
    case FieldKind::Vec4: {
      const int n = f.kind == FieldKind::Vec2 ? 2 : f.kind == FieldKind::Vec3 ? 3 : 4;
      // Sized for the largest case, Vec4; only the first n entries are filled and compared.
      float e[4];
      if (!parseNumbers(expected, e, n)) return false;
      const float* v = static_cast<const float*>(f.address(c));
      for (int i = 0; i < n; ++i)
        if (!near(v[i], e[i])) return false;
      return true;
    }
    default:
      return fieldText(c, f) == expected;
  }
}

// Only these three kinds have a text form for statics; another kind gives "?".
std::string staticText(const StaticFieldInfo& s) {
  switch (s.kind) {
    case FieldKind::Bool:
      return *static_cast<bool*>(s.address) ? "true" : "false";
    case FieldKind::Int:
      return std::to_string(*static_cast<std::int32_t*>(s.address));
    case FieldKind::Float:
      return numberText(*static_cast<float*>(s.address));
    default:
      return "?";
  }
}

bool setStaticFromText(const StaticFieldInfo& s, std::string_view t, std::string& why) {
  why = std::string("expected ") + fieldKindName(s.kind);
  switch (s.kind) {
    case FieldKind::Bool:
      return parseBool(t, *static_cast<bool*>(s.address));
    case FieldKind::Int:
      return parseInt(t, *static_cast<std::int32_t*>(s.address));
    case FieldKind::Float: {
      double v;
      // The range check runs only on text that parsed, and a number too large for a float leaves
      // the static unchanged.
      return parseDouble(t, v) && toFloat(v, *static_cast<float*>(s.address));
    }
    default:
      return false;
  }
}

bool staticEquals(const StaticFieldInfo& s, std::string_view expected) {
  // Flags are parsed rather than compared as text, so "1" and "true" both match a set flag.
  if (s.kind == FieldKind::Bool) {
    bool e;
    return parseBool(expected, e) && e == *static_cast<bool*>(s.address);
  }
  double e;
  if (!parseDouble(expected, e)) return false;
  const double v = s.kind == FieldKind::Int ? *static_cast<std::int32_t*>(s.address)
                                            : *static_cast<float*>(s.address);
  // An expected "0.1" matches a float static holding 0.1f, since the widening error of about
  // 1.5e-9 is far below 1e-4.
  return near(v, e);
}

}  // namespace platform
