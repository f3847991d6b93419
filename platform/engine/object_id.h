// Ids for scene objects that know when their object is gone.
//
// Anything that can outlive an object across a wait (a sequence's owner, a delayed call, a
// static Instance, a queued contact) holds an ObjectId or a Handle, never a bare pointer: a
// stale id is detected by its generation and never dereferenced.
#pragma once

#include <cstdint>

namespace platform {

struct ObjectId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 is never issued, so a default id is always dead
  friend bool operator==(ObjectId, ObjectId) = default;
};

// The process-wide table of live object slots. Main thread only, like everything in the engine.
namespace object_ids {
ObjectId issue(void* object);
void retire(ObjectId id);
// The object behind a live id, or nullptr once it is destroyed.
void* resolve(ObjectId id);
}  // namespace object_ids

class SceneObject;

// A typed pointer that reads as nullptr once the object that owns the target is destroyed.
// T is SceneObject or a component type; components live exactly as long as their object.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target);  // defined in scene_object.h, where the owning object is known

  T* get() const { return ptr_ && object_ids::resolve(id_) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Handle& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  ObjectId id() const { return id_; }

 private:
  T* ptr_ = nullptr;
  ObjectId id_{};
};

}  // namespace platform
