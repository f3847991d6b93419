// SPDX-License-Identifier: MIT
// The level selection's record line on each level's button: the best medal and best time
// of that level over every car, from the save's best runs; empty for a level never finished.
// The button's medal icon shows that medal in its metal, and only when there is one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/save/run_records.h"
#include "platform/ui/icon.h"
#include "platform/ui/text.h"

class LevelRecords : public platform::Behaviour {
 public:
  std::vector<platform::Handle<platform::Text>> records;  // entry k: level k + 1
  std::vector<platform::Handle<platform::Icon>> medals;   // entry k: level k + 1

  // "GOLD 0:23.40", "0:41.02" without a medal, "" without a run.
  static std::string line(const platform::RunRecords& runs, std::int32_t level);
  // The level's best medal over every car: 0 none, 1 bronze, 2 silver, 3 gold.
  static std::int32_t medal(const platform::RunRecords& runs, std::int32_t level);

 protected:
  void onEnable() override;
};
