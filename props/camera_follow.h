// SPDX-License-Identifier: MIT
// Moves its object to the active object tagged "Player" every frame (it follows whichever
// object carries the tag: the one found is held until it loses the tag, goes inactive or is
// destroyed, and then the tag is looked up again); its rotation is left alone. With no such
// object it stays where it is.
#pragma once

#include "platform/engine/behaviour.h"

class camera_follow : public platform::Behaviour {
 protected:
  void onUpdate() override;

 private:
  // Held rather than looked up each frame: the lookup walks the whole scene.
  platform::Handle<platform::SceneObject> player_;
};
