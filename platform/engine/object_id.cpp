// SPDX-License-Identifier: MIT
// Slot table behind ObjectId.
#include "platform/engine/object_id.h"

namespace platform {

// Pairs a slot index with a generation raised at every issue, so an id from an earlier occupant
// stops matching once its slot is reused.
ObjectId ObjectTable::issue(void* object) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  slot.object = object;
  ++slot.generation;
  // After 4294967295 the counter wraps to 0, which belongs to default ids.
  if (slot.generation == 0) ++slot.generation;
  return {index, slot.generation};
}

void ObjectTable::retire(ObjectId id) {
  if (id.index == 0 || id.index >= slots_.size() || slots_[id.index].generation != id.generation)
    return;
  slots_[id.index].object = nullptr;
  free_.push_back(id.index);
}

}  // namespace platform
