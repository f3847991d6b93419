// SPDX-License-Identifier: MIT
// Records the player's car's drive for a ghost: its pose at every fixed step the run clock
// counts, so sample k is where the car was after k counted steps and a drive has exactly as
// many samples as its run has steps.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/replay/pose_track.h"

class GhostRecorder : public platform::Behaviour {
 public:
  // The drive so far, encoded for the save ("" when nothing was recorded).
  std::string recording() const;
  const std::vector<platform::PoseSample>& samples() const { return samples_; }

 protected:
  void onFixedStep() override;

 private:
  std::vector<platform::PoseSample> samples_;
  float spin_ = 0.0f;
};
