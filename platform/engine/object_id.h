// SPDX-License-Identifier: MIT
// Ids for scene objects that know when their object is gone.
//
// Anything that can outlive an object across a wait (a sequence's owner, a delayed call, a
// static Instance, a queued contact) holds an ObjectId or a Handle, never a bare pointer: a
// stale id is detected by its generation and never dereferenced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct ObjectId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 is never issued, so a default id is always dead
  friend bool operator==(ObjectId, ObjectId) = default;
};

// One world's table of live object slots: slots are reused, generations are not. Main thread
// only, like everything in the engine. Handles keep the table alive (a count, not atomic), so a
// static Instance that outlives its world reads empty instead of touching a freed table.
class ObjectTable {
 public:
  ObjectTable(const ObjectTable&) = delete;
  ObjectTable& operator=(const ObjectTable&) = delete;
  // A new table with one reference, the world's.
  static ObjectTable* create() { return new ObjectTable; }
  void retain() { ++refs_; }
  void release() {
    if (--refs_ == 0) delete this;
  }

  ObjectId issue(void* object);
  void retire(ObjectId id);
  // The object behind a live id, or nullptr once it is destroyed.
  void* resolve(ObjectId id) const {
    if (id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
  }

 private:
  ObjectTable() = default;
  ~ObjectTable() = default;
  struct Slot {
    void* object = nullptr;
    std::uint32_t generation = 0;
  };
  std::vector<Slot> slots_ = std::vector<Slot>(1);  // slot 0 stays empty
  std::vector<std::uint32_t> free_;
  int refs_ = 1;
};

class SceneObject;

// A typed pointer that reads as nullptr once the object that owns the target is destroyed.
// T is SceneObject or a component type; components live exactly as long as their object.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target);  // defined in scene_object.h, where the owning object is known
  Handle(const Handle& o) : ptr_(o.ptr_), id_(o.id_), table_(o.table_) {
    if (table_) table_->retain();
  }
  Handle(Handle&& o) noexcept : ptr_(o.ptr_), id_(o.id_), table_(o.table_) {
    o.ptr_ = nullptr;
    o.id_ = {};
    o.table_ = nullptr;
  }
  Handle& operator=(Handle o) noexcept {
    std::swap(ptr_, o.ptr_);
    std::swap(id_, o.id_);
    std::swap(table_, o.table_);
    return *this;
  }
  ~Handle() {
    if (table_) table_->release();
  }

  T* get() const { return ptr_ && table_->resolve(id_) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Handle& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  ObjectId id() const { return id_; }

 private:
  T* ptr_ = nullptr;
  ObjectId id_{};
  ObjectTable* table_ = nullptr;
};

}  // namespace platform
