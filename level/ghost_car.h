// SPDX-License-Identifier: MIT
// The ghost: the best run of this level and car, driven again beside the player as a
// see-through car. It is drawn only (no body, no collider, so no contact and no zone), keeps
// step with the run clock from the hand-over on, and a put-back of the player's car does not
// stop it. The pause panel's button shows or hides it; the choice is kept in the save.
#pragma once

#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/replay/pose_track.h"
#include "platform/ui/text.h"

// Puts a drawn car and its wheels at the drive's pose `a` of the way from sample `i` to the next
// (the last sample holds); `i` past the end is the last. The ghost and the replay share it.
void placeOnDrive(const std::vector<platform::PoseSample>& drive, std::size_t i, float a,
                  platform::SceneObject& car,
                  const std::vector<platform::Handle<platform::SceneObject>>& wheels);

class GhostCar : public platform::Behaviour {
 public:
  platform::Handle<platform::SceneObject> car;  // the drawn car, shown while it drives
  // Its wheels, front left, front right, rear left, rear right.
  std::vector<platform::Handle<platform::SceneObject>> wheels;
  platform::Handle<platform::Text> label;  // the pause panel button's text

  void Toggle();
  bool hasDrive() const { return !drive_.empty(); }
  const std::vector<platform::PoseSample>& drive() const { return drive_; }

 protected:
  void onStart() override;
  void onLateUpdate() override;

 private:
  void showLabel();
  std::vector<platform::PoseSample> drive_;
};
