// SPDX-License-Identifier: MIT
// Track-side dressing, placed from the road's centreline when a level wakes: fences along its
// straights, lamp posts and banners along it, grandstands at the start and the finish, arrow
// boards before its sharp turns. Each stands just past the road's edge at the road's own height
// (never on the deck), on a post or plinth down to the ground where the ground lies lower.
// Visual only: nothing here is solid, so nothing changes how a car drives.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/render/instanced_set.h"
#include "platform/track/track_path.h"

namespace platform {

// A theme's line such as "fence every=4 side=2.5 height=1.2 colors=#d9d9d0ff". The name says
// where it goes: fence (both sides of the straights), lampPost and banner (every `every` metres,
// sides taking turns), grandstand (beside the start and the finish), arrowBoard (on the outside
// before each sharp turn). side: metres past the road's edge; height: metres tall; width: metres
// across (along the road for a fence bay, a banner or a grandstand).
struct DressingKind {
  std::string name;
  float every = 40.0f, side = 2.0f, height = 2.0f, width = 2.0f;
  std::vector<glm::vec4> colors{glm::vec4(1.0f)};
};

bool parseDressingKind(const std::string& line, DressingKind& out, std::string& why);

// Adds each kind to `set` (and one kind of posts) and places them; returns how many it placed.
std::size_t dress(const std::vector<DressingKind>& kinds, const TrackPath& path,
                  const std::function<float(float x, float z)>& groundAt, InstancedSet& set);

}  // namespace platform
