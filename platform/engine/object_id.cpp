// Slot table behind ObjectId: slots are reused, generations are not.
#include "platform/engine/object_id.h"

#include <vector>

namespace platform::object_ids {
namespace {
struct Slot {
  void* object = nullptr;
  std::uint32_t generation = 0;
};
std::vector<Slot>& slots() {
  static std::vector<Slot> table(1);  // slot 0 stays empty
  return table;
}
std::vector<std::uint32_t>& freeList() {
  static std::vector<std::uint32_t> list;
  return list;
}
}  // namespace

ObjectId issue(void* object) {
  auto& table = slots();
  std::uint32_t index;
  if (!freeList().empty()) {
    index = freeList().back();
    freeList().pop_back();
  } else {
    index = static_cast<std::uint32_t>(table.size());
    table.emplace_back();
  }
  Slot& slot = table[index];
  slot.object = object;
  ++slot.generation;
  if (slot.generation == 0) ++slot.generation;
  return {index, slot.generation};
}

void retire(ObjectId id) {
  auto& table = slots();
  if (id.index == 0 || id.index >= table.size() || table[id.index].generation != id.generation)
    return;
  table[id.index].object = nullptr;
  freeList().push_back(id.index);
}

void* resolve(ObjectId id) {
  const auto& table = slots();
  if (id.index >= table.size()) return nullptr;
  const Slot& slot = table[id.index];
  return slot.generation == id.generation ? slot.object : nullptr;
}

}  // namespace platform::object_ids
