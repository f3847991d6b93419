// SPDX-License-Identifier: MIT
// The Scenery component: a level's plants, rocks and buildings, laid out around its road when
// the object first wakes, from the level's seed and its theme's kinds (scatter.h), and drawn
// instanced. Everything stands on the level's terrain where there is one (else on the height
// of the object itself), never in its water.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/scene_object.h"
#include "platform/render/scenery_instances.h"
#include "platform/scenery/scatter.h"
#include "platform/track/terrain.h"
#include "platform/track/track.h"

namespace platform {

class Scenery : public SceneryInstances {
 public:
  Handle<Track> track;                // the road it keeps clear of
  Handle<Terrain> terrain;            // the ground it stands on (none: flat, at this height)
  int seed = 1;                       // the same seed, the same scenery
  float clearance = 16.0f;            // metres past the road's edge kept clear (the catch zones')
  float reach = 300.0f;               // metres from the road the land is scattered
  std::vector<std::string> kinds;     // the theme's kinds, one line each (see ScatterKind)
  std::vector<std::string> dressing;  // beside the road, one line each (see DressingKind)

  // The ground's height under (x, z) in world space.
  float groundAt(float x, float z) const;
  // Whether the road's corridor leaves (x, z) free (false before the scenery is laid out).
  bool clearOfRoad(float x, float z) const;
  // Whether something of that footprint may stand at (x, z): dry land on the drawn ground, out
  // of the level's catch zones (a ravine, the water).
  bool standsOn(float x, float z, float radius) const;

 protected:
  void onWake() override;

 private:
  std::unique_ptr<RoadCorridor> corridor_;
  struct CatchBox {
    glm::mat4 toLocal;
    glm::vec3 half;
  };
  std::vector<CatchBox> catches_;
};

}  // namespace platform
