// SPDX-License-Identifier: MIT
// A loading screen that returns to the menu three seconds after it starts.
#pragma once

#include "platform/engine/behaviour.h"

class Loading1 : public platform::Behaviour {
 protected:
  void onStart() override;

 private:
  platform::Sequence load();
};
