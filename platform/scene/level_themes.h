// SPDX-License-Identifier: MIT
// Level themes: the looks a level file names with "theme" (meadow, desert canyon, ...), read
// from the table that kinds.json points at. A theme gives the level's sky (colours, clouds, the
// silhouette on the horizon, sun, ambient light and fog), its ground's colours, and the kinds of
// scenery scattered around the road. Private to platform/scene.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/scene/level_kinds.h"

namespace platform {

// Reads the themes file `name` into the table; false with why naming the theme and key at fault.
bool loadThemes(const LevelDataReader& read, const std::string& name, KindsTable& table,
                std::string& why);

// The level root's scenery object for a theme: its own Sky, the scatter (its seed, and the road
// at ./Track) and the ground palette; `ground` is the ground object, painted here too.
nlohmann::json themedScenery(const nlohmann::json& theme, int seed, nlohmann::json& ground);

}  // namespace platform
