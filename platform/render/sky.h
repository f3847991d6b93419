// The scene's sky: which material the window paints behind everything. The last Sky enabled is
// the current one, so a level can switch skies by enabling another or by changing `material`.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"
#include "platform/render/material.h"

namespace platform {

class Sky : public Component {
 public:
  Handle<Material> material;

  static Sky* current() { return current_.get(); }
  // The current sky's material, or nullptr.
  static Material* currentMaterial() {
    Sky* s = current();
    return s ? s->material.get() : nullptr;
  }

 protected:
  void onEnable() override { current_ = this; }
  void onDisable() override {
    if (current_ == this) current_ = nullptr;
  }

 private:
  static inline Handle<Sky> current_;
};

}  // namespace platform
