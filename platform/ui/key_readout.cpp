// The saved value in decimal.
#include "platform/ui/key_readout.h"

#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/save/save_store.h"

namespace platform {

void KeyReadout::onUpdate() {
  const SaveStore* save = world().services().save;
  if (Text* t = text.get(); t && save) t->text = std::to_string(save->get(key));
}

STUNTDRIVE_REFLECT(KeyReadout) {
  r.field("key", &KeyReadout::key);
  r.field("text", &KeyReadout::text).required();
}

}  // namespace platform
