// SPDX-License-Identifier: MIT
// A level's medal targets, from its level file: the run times (seconds) that earn gold, silver
// and bronze, and the autopilot's own time they were set from (`par`).
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/behaviour.h"

enum class Medal : std::int32_t { None = 0, Bronze = 1, Silver = 2, Gold = 3 };

class LevelMedals : public platform::Behaviour {
 public:
  float par = 0.0f;
  float gold = 0.0f;
  float silver = 0.0f;
  float bronze = 0.0f;

  // The running level's targets; only the active level's root wakes.
  static inline platform::Handle<LevelMedals> Instance;

  // The medal a run time earns: at or under a target earns it.
  Medal medalFor(std::int32_t ms) const;

  // "GOLD", "SILVER", "BRONZE", or "" for none.
  static std::string name(Medal m);

 protected:
  void onWake() override { Instance = this; }
};
