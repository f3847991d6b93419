// SPDX-License-Identifier: MIT
// The driving pads go while a panel is up (pause, level failed, finished, level complete): a
// panel is no place to steer from, and pads showing round its edges read as part of it. They
// come back when the panel goes, if it was this that hid them; the intro's hand-over stays the
// only thing that first shows them.
#pragma once

#include <vector>

#include "platform/engine/behaviour.h"

class PadsUnderPanels : public platform::Behaviour {
 public:
  std::vector<platform::Handle<platform::SceneObject>> panels;

 protected:
  void onLateUpdate() override;

 private:
  bool hid_ = false;
};
