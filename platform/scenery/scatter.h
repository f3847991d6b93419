// SPDX-License-Identifier: MIT
// Where a level's scenery stands: kinds of plants, rocks and buildings, each scattered over the
// land around the road by a density map made from the level's seed, kept out of the road's
// corridor (and with it the catch zones beside and under the road). The same seed and road give
// the same scenery on every machine; nothing here draws from the game's own random numbers.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <istream>
#include <string>
#include <vector>

#include "platform/render/instanced_set.h"
#include "platform/track/track_path.h"

namespace platform {

// One kind as a level's theme writes it, a line such as
//   "treePine perHectare=30 size=6..11 width=0.45 cover=0.6 colors=#2f5a2aff,#3b6b31ff"
// perHectare: instances on a hectare where the density map is full; size: heights in metres;
// width: a width as a share of the height; cover: the share of the land the kind grows on (the
// density map's threshold); colors: the tints drawn from; drawDistance: metres it is drawn to.
struct ScatterKind {
  std::string name;
  MeshRenderer::Shape shape = MeshRenderer::Shape::Bush;
  float perHectare = 10.0f;
  float minSize = 1.0f, maxSize = 2.0f;
  float width = 1.0f;
  float cover = 0.6f;
  float drawDistance = 400.0f;
  std::vector<glm::vec4> colors{glm::vec4(1.0f)};
};

// False with why for a line that does not read.
bool parseScatterKind(const std::string& line, ScatterKind& out, std::string& why);
// The scenery shapes by the names scene files give them ("treePine"), false for another name.
bool sceneryShape(const std::string& name, MeshRenderer::Shape& out);
// "#rrggbb" or "#rrggbbaa"; false for anything else.
bool parseHexColour(const std::string& text, glm::vec4& out);
// Colours joined by commas, at least one; false for anything else.
bool parseColours(const std::string& list, std::vector<glm::vec4>& out);

// How a word KEY=VALUE of a kind's line read.
enum class WordRead { Ok, BadValue, UnknownKey };
// Hands each word after a kind line's name to `read`; false with why at the first it refuses.
bool readKindWords(
    std::istream& words, const std::string& line,
    const std::function<WordRead(const std::string& key, const std::string& value)>& read,
    std::string& why);

// The road's corridor, asked about points of the ground: a grid of the centreline's samples.
class RoadCorridor {
 public:
  // `clearance`: metres past the road's edge kept clear on each side; `reach`: how far from the
  // road the land counts as near it.
  RoadCorridor(const TrackPath& path, float clearance, float reach);
  // Whether nothing of the road lies within its half-width plus the clearance (plus `radius`,
  // the size of what would stand there) of (x, z), seen from above.
  bool clearOfRoad(float x, float z, float radius = 0.0f) const;
  // Whether (x, z) lies within about `reach` metres of the road (in cells of the grid).
  bool nearRoad(float x, float z) const;
  glm::vec2 lo() const { return lo_; }
  glm::vec2 hi() const { return hi_; }
  float clearance() const { return clearance_; }

 private:
  std::size_t cell(int cx, int cz) const;
  std::vector<std::vector<TrackSample>> cells_;
  std::vector<std::uint8_t> near_;
  glm::vec2 lo_{0.0f}, hi_{0.0f};
  int nx_ = 0, nz_ = 0;
  float clearance_ = 0.0f, widest_ = 0.0f;
};

struct ScatterSettings {
  std::uint64_t seed = 1;
  // The ground's height under a point. Today's ground is flat; a terrain gives its own.
  std::function<float(float x, float z)> groundAt;
  // Whether the land at a point takes a footprint of that radius (none: everywhere the road
  // leaves free).
  std::function<bool(float x, float z, float radius)> standsOn;
};

// Adds one kind to `set` per entry of `kinds`, with its instances. Returns how many it placed.
std::size_t scatter(const std::vector<ScatterKind>& kinds, const RoadCorridor& corridor,
                    const ScatterSettings& settings, InstancedSet& set);

}  // namespace platform
