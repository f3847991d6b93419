// SPDX-License-Identifier: MIT
// The Track component: a level's road on the object that carries it. Its pieces come from the
// level file (the scene loader writes them here when it expands a level); when the object
// first wakes, the track lays them out, gives the MeshRenderer and the MeshCollider on the same
// object the very same triangles of the road, so what is drawn is what the car drives on, and
// keeps the centreline in world space for the autopilot and the level tools.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/track/track_layout.h"
#include "platform/track/track_path.h"

namespace platform {

class Track : public Component {
 public:
  std::vector<std::string> pieces;  // "kind key=value ...", in driving order
  float width = 10.0f;              // road width where a piece sets none
  bool rails = false;               // side rails where a piece does not say
  std::string source;               // the level file, for messages

  // The centreline in world space (laid out on first use if the object has not woken yet).
  const TrackPath& path() const;
  const TrackLayout& layout() const;
  std::shared_ptr<const TriangleMesh> mesh() const;

 protected:
  void onWake() override;

 private:
  void build() const;
  mutable bool built_ = false;
  mutable TrackLayout layout_;
  mutable TrackPath path_;
  mutable std::shared_ptr<const TriangleMesh> mesh_;
};

// What a Track with these fields lays out (its road is meshOf that): also how a road is made
// ahead of its level's load, so the two are the same to the bit.
TrackLayout layRoad(const std::vector<std::string>& pieces, float width, bool rails);

// Pieces from their texts; false with the first bad piece's index and why.
bool parsePieces(const std::vector<std::string>& texts, std::vector<TrackPiece>& out,
                 std::size_t& badIndex, std::string& error);

}  // namespace platform
