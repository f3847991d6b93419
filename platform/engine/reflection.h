// SPDX-License-Identifier: MIT
// One registration list per class: its scene fields and its public operations.
//
// The scene loader, the buttons and the scenario runner all read this table, so a class
// declares each field and operation exactly once, in its own .cpp:
//
//   STUNTDRIVE_REFLECT(Door) {
//     r.field("speed", &Door::speed);
//     r.field("panel", &Door::panel).required();
//     r.operation("Open", &Door::Open);
//   }
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object_id.h"
#include "platform/engine/scene_object.h"

namespace platform {

enum class FieldKind {
  Bool,
  Int,
  Float,
  Double,
  String,
  Vec2,
  Vec3,
  Vec4,
  Quat,
  Enum,
  ObjectRef,
  ComponentRef,
  ObjectRefList,
  ComponentRefList,
  FloatList,
  IntList,
  StringList,
};
const char* fieldKindName(FieldKind kind);
inline bool isReference(FieldKind k) {
  return k == FieldKind::ObjectRef || k == FieldKind::ComponentRef ||
         k == FieldKind::ObjectRefList || k == FieldKind::ComponentRefList;
}
inline bool isList(FieldKind k) {
  return k == FieldKind::ObjectRefList || k == FieldKind::ComponentRefList ||
         k == FieldKind::FloatList || k == FieldKind::IntList || k == FieldKind::StringList;
}

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Int;
  bool required = false;  // a reference the scene must fill in
  // What is wrong with the loaded value ("" when nothing is); the scene loader reports it.
  std::function<std::string(const Component&)> check;
  // Address of the member for every kind but Enum and the references.
  std::function<void*(Component&)> address;
  // Enum: the value as its underlying integer, and the names a scene file may use.
  std::function<int(Component&)> getEnum;
  std::function<void(Component&, int)> setEnum;
  std::vector<std::pair<std::string, int>> enumNames;
  // References: what the target object must carry (component references), and typed access.
  std::type_index refType = typeid(void);
  std::function<Component*(SceneObject&)> pickComponent;    // nullptr when the object lacks it
  std::function<void(Component&)> clearRef;                 // empties a list, nulls a single
  std::function<bool(Component&, SceneObject*)> assignRef;  // single: set; list: append
  std::function<std::size_t(Component&)> refCount;
  std::function<SceneObject*(Component&, std::size_t)> refObject;
  std::function<Component*(Component&, std::size_t)> refComponent;
};

struct OperationInfo {
  std::string name;
  bool takesText = false;
  std::function<void(Component&, const std::string&)> invoke;
};

struct ClassInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::function<bool(const Component&)> isA;  // this class or one derived from it
  std::uint8_t frameHooks = kAllHooks;        // the frame hooks the class overrides
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  // Fields a scene file leaves out take the value it gives them in the first component of class
  // `fieldsFrom` on the same object (a collider's shape from the renderer's description).
  std::string fieldsFrom;
  std::vector<std::string> fieldsFromNames;

  const FieldInfo* field(std::string_view n) const;
  const OperationInfo* operation(std::string_view n) const;
};

// Static fields that scenarios may read and write (`set static MainMenu levelNo 3`).
struct StaticFieldInfo {
  std::string className;
  std::string name;
  FieldKind kind = FieldKind::Int;  // Bool, Int, Float
  void* address = nullptr;
  std::function<void()> reset;  // back to the value it had when the run began
};

template <class C>
class ClassBuilder;

class Registry {
 public:
  static Registry& instance();

  template <class C>
  ClassBuilder<C> define(std::string name);
  const ClassInfo* find(std::string_view name) const;
  const ClassInfo* find(std::type_index type) const;
  const std::deque<ClassInfo>& classes() const { return classes_; }

  template <class T>
  void addStatic(std::string className, std::string name, T* address);
  const StaticFieldInfo* findStatic(std::string_view className, std::string_view name) const;
  // Every registered static back to its start-of-run value (tests run many "runs" per process).
  void resetStatics() const;

 private:
  std::deque<ClassInfo> classes_;  // deque: ClassInfo pointers stay valid as classes register
  std::deque<StaticFieldInfo> statics_;
};

namespace detail {
template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Elem = T;
};
template <class T>
struct IsHandleVector : std::false_type {};
template <class T, class A>
struct IsHandleVector<std::vector<Handle<T>, A>> : std::true_type {};

template <class T>
constexpr FieldKind scalarKind() {
  if constexpr (std::is_same_v<T, bool>)
    return FieldKind::Bool;
  else if constexpr (std::is_same_v<T, std::int32_t>)
    return FieldKind::Int;
  else if constexpr (std::is_same_v<T, float>)
    return FieldKind::Float;
  else if constexpr (std::is_same_v<T, double>)
    return FieldKind::Double;
  else if constexpr (std::is_same_v<T, std::string>)
    return FieldKind::String;
  else if constexpr (std::is_same_v<T, glm::vec2>)
    return FieldKind::Vec2;
  else if constexpr (std::is_same_v<T, glm::vec3>)
    return FieldKind::Vec3;
  else if constexpr (std::is_same_v<T, glm::vec4>)
    return FieldKind::Vec4;
  else if constexpr (std::is_same_v<T, glm::quat>)
    return FieldKind::Quat;
  else
    static_assert(sizeof(T) == 0, "field type the scene format does not know");
}

template <class H>
SceneObject* handleObject(const H& h) {
  auto* t = h.get();
  if constexpr (std::is_same_v<typename IsHandle<H>::Target, SceneObject>)
    return t;
  else
    return t ? &t->object() : nullptr;
}
}  // namespace detail

template <class C>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  template <class T, class B>
  ClassBuilder& field(const char* name, T B::*member) {
    static_assert(std::is_base_of_v<B, C>);
    FieldInfo f;
    f.name = name;
    auto self = [member](Component& c) -> T& { return static_cast<C&>(c).*member; };
    if constexpr (std::is_enum_v<T>) {
      f.kind = FieldKind::Enum;
      f.getEnum = [self](Component& c) { return static_cast<int>(self(c)); };
      f.setEnum = [self](Component& c, int v) { self(c) = static_cast<T>(v); };
    } else if constexpr (detail::IsHandle<T>::value) {
      using Target = typename detail::IsHandle<T>::Target;
      f.kind = std::is_same_v<Target, SceneObject> ? FieldKind::ObjectRef : FieldKind::ComponentRef;
      setRefAccess<Target>(f);
      f.clearRef = [self](Component& c) { self(c) = nullptr; };
      f.assignRef = [self](Component& c, SceneObject* o) {
        Target* t = pick<Target>(o);
        if (o && !t) return false;
        self(c) = t;
        return true;
      };
      f.refCount = [self](Component& c) -> std::size_t { return self(c) ? 1 : 0; };
      f.refObject = [self](Component& c, std::size_t i) {
        return i == 0 ? detail::handleObject(self(c)) : nullptr;
      };
      if constexpr (std::is_same_v<Target, SceneObject>)
        f.refComponent = [](Component&, std::size_t) -> Component* { return nullptr; };
      else
        f.refComponent = [self](Component& c, std::size_t i) -> Component* {
          return i == 0 ? self(c).get() : nullptr;
        };
    } else if constexpr (detail::IsHandleVector<T>::value) {
      using Target = typename detail::IsHandle<typename detail::IsVector<T>::Elem>::Target;
      f.kind = std::is_same_v<Target, SceneObject> ? FieldKind::ObjectRefList
                                                   : FieldKind::ComponentRefList;
      setRefAccess<Target>(f);
      f.clearRef = [self](Component& c) { self(c).clear(); };
      f.assignRef = [self](Component& c, SceneObject* o) {
        Target* t = pick<Target>(o);
        if (o && !t) return false;
        self(c).emplace_back(t);
        return true;
      };
      f.refCount = [self](Component& c) { return self(c).size(); };
      f.refObject = [self](Component& c, std::size_t i) -> SceneObject* {
        return i < self(c).size() ? detail::handleObject(self(c)[i]) : nullptr;
      };
      if constexpr (std::is_same_v<Target, SceneObject>)
        f.refComponent = [](Component&, std::size_t) -> Component* { return nullptr; };
      else
        f.refComponent = [self](Component& c, std::size_t i) -> Component* {
          return i < self(c).size() ? self(c)[i].get() : nullptr;
        };
    } else if constexpr (detail::IsVector<T>::value) {
      using E = typename detail::IsVector<T>::Elem;
      if constexpr (std::is_same_v<E, float>)
        f.kind = FieldKind::FloatList;
      else if constexpr (std::is_same_v<E, std::int32_t>)
        f.kind = FieldKind::IntList;
      else if constexpr (std::is_same_v<E, std::string>)
        f.kind = FieldKind::StringList;
      else
        static_assert(sizeof(E) == 0, "list type the scene format does not know");
      f.address = [self](Component& c) -> void* { return &self(c); };
    } else {
      f.kind = detail::scalarKind<T>();
      f.address = [self](Component& c) -> void* { return &self(c); };
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // Names a scene file may use for the enum field just declared.
  // These fields, where a scene file leaves them out, take the value that file gives them in
  // the first `className` component of the same object (see ClassInfo::fieldsFrom).
  ClassBuilder& unsetFieldsFrom(std::string className, std::vector<std::string> fieldNames) {
    info_.fieldsFrom = std::move(className);
    info_.fieldsFromNames = std::move(fieldNames);
    return *this;
  }
  ClassBuilder& names(std::vector<std::pair<std::string, int>> n) {
    info_.fields.back().enumNames = std::move(n);
    return *this;
  }
  // The field just declared is accepted only when `problem` finds nothing ("") in its value.
  template <class F>
  ClassBuilder& check(F problem) {
    info_.fields.back().check = [problem](const Component& c) {
      return problem(static_cast<const C&>(c));
    };
    return *this;
  }
  // The reference just declared must be filled in by the scene.
  ClassBuilder& required() {
    info_.fields.back().required = true;
    return *this;
  }

  template <class B>
  ClassBuilder& operation(const char* name, void (B::*fn)()) {
    static_assert(std::is_base_of_v<B, C>);
    info_.operations.push_back(
        {name, false, [fn](Component& c, const std::string&) { (static_cast<C&>(c).*fn)(); }});
    return *this;
  }
  template <class B>
  ClassBuilder& operation(const char* name, void (B::*fn)(const std::string&)) {
    static_assert(std::is_base_of_v<B, C>);
    info_.operations.push_back(
        {name, true, [fn](Component& c, const std::string& t) { (static_cast<C&>(c).*fn)(t); }});
    return *this;
  }
  template <class B>
  ClassBuilder& operation(const char* name, void (B::*fn)(std::string)) {
    static_assert(std::is_base_of_v<B, C>);
    info_.operations.push_back(
        {name, true, [fn](Component& c, const std::string& t) { (static_cast<C&>(c).*fn)(t); }});
    return *this;
  }

 private:
  template <class Target>
  static Target* pick(SceneObject* o) {
    if (!o) return nullptr;
    if constexpr (std::is_same_v<Target, SceneObject>)
      return o;
    else
      return o->getComponent<Target>();
  }
  template <class Target>
  static void setRefAccess(FieldInfo& f) {
    f.refType = typeid(Target);
    f.pickComponent = [](SceneObject& o) -> Component* {
      if constexpr (std::is_same_v<Target, SceneObject>)
        return nullptr;
      else
        return o.getComponent<Target>();
    };
  }
  ClassInfo& info_;
};

template <class C>
ClassBuilder<C> Registry::define(std::string name) {
  static_assert(std::is_base_of_v<Component, C>);
  ClassInfo& info = classes_.emplace_back();
  info.name = std::move(name);
  info.type = typeid(C);
  if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>)
    info.create = [] { return std::make_unique<C>(); };
  info.isA = [](const Component& c) { return dynamic_cast<const C*>(&c) != nullptr; };
  info.frameHooks = frameHooksOf<C>();
  return ClassBuilder<C>(info);
}

template <class T>
void Registry::addStatic(std::string className, std::string name, T* address) {
  if (findStatic(className, name)) return;  // a list may be run again; the first start value holds
  StaticFieldInfo s;
  s.className = std::move(className);
  s.name = std::move(name);
  s.kind = detail::scalarKind<T>();
  s.address = address;
  s.reset = [address, initial = *address] { *address = initial; };
  statics_.push_back(std::move(s));
}

// ---- text forms, for scenarios and messages
std::string fieldText(Component& c, const FieldInfo& f);
// Parses `text` into the field; false (field unchanged) with a reason when it does not parse.
bool setFieldFromText(Component& c, const FieldInfo& f, std::string_view text, std::string& why);
// Equal, with a small tolerance for numbers.
bool fieldEquals(Component& c, const FieldInfo& f, std::string_view expected);
std::string staticText(const StaticFieldInfo& s);
bool setStaticFromText(const StaticFieldInfo& s, std::string_view text, std::string& why);
bool staticEquals(const StaticFieldInfo& s, std::string_view expected);

}  // namespace platform

// STUNTDRIVE_REFLECT(Class) defines stuntdriveRegister<Class>(), which puts the class in the
// registry the first time it is called. Nothing registers itself: each library lists its classes
// with STUNTDRIVE_REGISTER in one function (see app/game_classes.h), so that a class is known
// because it is listed, not because something else happened to link its file.
#define STUNTDRIVE_REFLECT(Class)                                            \
  static void stuntdriveReflect##Class(::platform::ClassBuilder<Class>& r);  \
  void stuntdriveRegister##Class() {                                         \
    [[maybe_unused]] static const bool registered = [] {                     \
      auto builder = ::platform::Registry::instance().define<Class>(#Class); \
      stuntdriveReflect##Class(builder);                                     \
      return true;                                                           \
    }();                                                                     \
  }                                                                          \
  static void stuntdriveReflect##Class([[maybe_unused]] ::platform::ClassBuilder<Class>& r)

// In a library's list: registers a class reflected in the same namespace.
#define STUNTDRIVE_REGISTER(Class)    \
  do {                                \
    void stuntdriveRegister##Class(); \
    stuntdriveRegister##Class();      \
  } while (false)
