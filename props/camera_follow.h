// Moves its object to the active object tagged "Player" every frame (looked up each time, so it
// follows whichever object carries the tag); its rotation is left alone. With no such object
// it stays where it is.
#pragma once

#include "platform/engine/behaviour.h"

class camera_follow : public platform::Behaviour {
 protected:
  void onUpdate() override;
};
