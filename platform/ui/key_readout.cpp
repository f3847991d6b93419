// SPDX-License-Identifier: MIT
// The saved value in decimal.
#include "platform/ui/key_readout.h"

#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/save/save_store.h"

namespace platform {

void KeyReadout::onUpdate() {
  const SaveStore* save = world().services().save;
  Text* t = text.get();
  if (!t || !save) return;
  const std::int32_t value = save->get(key);
  // The pointer is only compared, never followed. It starts null, so a first value of 0 is still
  // written, and a different text gets the number even when the value is unchanged.
  if (t == wroteTo_ && value == wrote_) return;
  t->text = std::to_string(value);
  wroteTo_ = t;
  wrote_ = value;
}

STUNTDRIVE_REFLECT(KeyReadout) {
  r.field("key", &KeyReadout::key);
  r.field("text", &KeyReadout::text).required();
}

}  // namespace platform
