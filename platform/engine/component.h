// SPDX-License-Identifier: MIT
// Components and the lifecycle the world drives them through.
//
// Lifecycle (World calls these; nothing else should):
//   onWake     once, the first time the object is active in hierarchy (even while disabled)
//   onEnable   each time it becomes enabled and active in hierarchy, after wake
//   onStart    once, before its first frame update, only while enabled and active
//   onInput / onFixedStep / onUpdate / onLateUpdate   while enabled and active (and started)
//   onDisable  when it stops being enabled and active in hierarchy
//   onDestroy  once, when its object is destroyed (only if it was ever woken)
//
// The world calls a frame hook only on components whose class overrides it: the override is
// seen from the class itself when the component is added (addComponent<T>, or the registered
// class a scene file names), so a frame walks the few that do something, not every component.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace platform {

class SceneObject;
class Transform;
class World;
struct ClassInfo;

// The per-frame hooks, as bits of a class's mask.
enum class FrameHook : std::uint8_t { Input, FixedStep, Update, LateUpdate, Count };
constexpr std::uint8_t hookBit(FrameHook h) { return std::uint8_t(1u << static_cast<unsigned>(h)); }
inline constexpr std::uint8_t kAllHooks = (1u << static_cast<unsigned>(FrameHook::Count)) - 1;

template <class C>
constexpr std::uint8_t frameHooksOf();

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  World& world() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled, active in hierarchy, and its enable has run.
  bool isActiveAndEnabled() const { return live_; }

  // The registered class (scene files, scenarios); nullptr for unregistered test classes.
  const ClassInfo* classInfo() const { return info_; }
  const std::string& className() const;

  // Contact events from the physics service: the other object is valid for the call only.
  virtual void onZoneEntered(SceneObject& /*other*/) {}
  virtual void onContactBegan(SceneObject& /*other*/) {}

 protected:
  virtual void onWake() {}
  virtual void onEnable() {}
  virtual void onStart() {}
  // Once a frame before the fixed steps: read the player's devices here, so that the physics of
  // the same frame acts on them.
  virtual void onInput() {}
  virtual void onFixedStep() {}
  virtual void onUpdate() {}
  virtual void onLateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

 private:
  friend class World;
  friend class SceneObject;
  void refreshLive();  // calls onEnable/onDisable to match enabled && active in hierarchy

  SceneObject* object_ = nullptr;
  const ClassInfo* info_ = nullptr;
  std::uint64_t order_ = 0;         // when it joined the scene: start and hook order
  std::size_t listIndex_ = 0;       // position in the world's start-order list
  std::uint8_t hooks_ = kAllHooks;  // the frame hooks its class overrides (all when unknown)
  std::uint8_t hookLists_ = 0;      // the world's hook lists it is in
  bool listed_ = false;
  bool enabled_ = true;
  bool woken_ = false;
  bool started_ = false;
  bool live_ = false;
  bool dying_ = false;
};

// Sees, without an object or a virtual call, which frame hooks C overrides: inside a class
// derived from C, a hook's member pointer has the type of the class that last declared it. (So
// a class keeps its hooks protected, as Component declares them; a private one stops this
// compiling.)
template <class C>
struct HookProbe : C {
  template <class P>
  static constexpr std::uint8_t bit(P, FrameHook hook) {
    return std::is_same_v<P, void (Component::*)()> ? 0 : hookBit(hook);
  }
  static constexpr std::uint8_t mask() {
    return bit(&HookProbe::onInput, FrameHook::Input) |
           bit(&HookProbe::onFixedStep, FrameHook::FixedStep) |
           bit(&HookProbe::onUpdate, FrameHook::Update) |
           bit(&HookProbe::onLateUpdate, FrameHook::LateUpdate);
  }
};

template <class C>
constexpr std::uint8_t frameHooksOf() {
  static_assert(std::is_base_of_v<Component, C>);
  if constexpr (std::is_final_v<C>)
    return kAllHooks;
  else
    return HookProbe<C>::mask();
}

}  // namespace platform
