// SPDX-License-Identifier: MIT
// Lays a list of pieces out along one centreline: cross-sections about a metre apart, each
// where the previous piece ended, so the road has no seams. From the sections come the path
// (the autopilot's and the level tools' view), the render mesh and the collider, so all three
// agree by construction. Coordinates are the track object's own: the start pad begins at the
// origin, heading +Z with +Y up.
#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

#include "platform/render/triangle_mesh.h"
#include "platform/track/track_path.h"
#include "platform/track/track_piece.h"

namespace platform {

// A whole track's bounds. Past them a level would take seconds to lay out and hundreds of
// megabytes to hold; layTrack stops after the first piece that crosses either.
inline constexpr double kMaxTrackLength = 50000.0;  // metres
inline constexpr std::size_t kMaxTrackSections = 60000;
// meshOf makes at most this many triangles per span between two sections (a half-pipe's
// curved sides and floor, its deck edges and underside), so the road mesh stays below
// kMaxTrackSections * kMaxTrianglesPerSpan triangles.
inline constexpr std::size_t kMaxTrianglesPerSpan = 34;

struct TrackSettings {
  float width = 10.0f;  // road width where a piece sets none
  bool rails = false;   // side rails where a piece does not say
};

struct TrackSection {
  double distance = 0.0;
  glm::vec3 position{0.0f};  // road surface on the centreline
  glm::vec3 forward{0.0f, 0.0f, 1.0f};
  glm::vec3 up{0.0f, 1.0f, 0.0f};  // the road's normal here (banked, or upside down in a loop)
  float halfWidth = 5.0f;
  float wallBank = 0.0f;  // a half-pipe's sides rise to this angle (degrees); 0 for flat road
  bool rails = false;
  bool hole = false;  // no road between the previous section and this one
  float targetSpeed = 60.0f;
  bool nitro = false;
  int piece = 0;  // index into the piece list; the span ending here belongs to it
  TriangleMesh::Surface surface = TriangleMesh::Surface::Road;
};

struct TrackLayout {
  std::vector<TrackSection> sections;
  std::vector<double> pieceStart;  // distance at which each piece begins
  std::vector<double> pieceEnd;
  // False when the pieces ran past kMaxTrackLength or kMaxTrackSections: then only the pieces
  // up to and including the one that crossed the bound are laid (pieceStart.size() of them).
  bool complete = true;
  double length() const { return sections.empty() ? 0.0 : sections.back().distance; }
};

TrackLayout layTrack(const std::vector<TrackPiece>& pieces, const TrackSettings& settings);

// The centreline in world space, given the track object's world matrix.
TrackPath pathOf(const TrackLayout& layout, const glm::mat4& toWorld = glm::mat4(1.0f));

// The road's surface, rails and sides, in the track object's space.
TriangleMesh meshOf(const TrackLayout& layout);

// The speed (km/h) at which a car leaving a kicker of `angleDeg` clears a hole of `gap` metres
// and comes down a little way onto a landing that starts `drop` lower.
float jumpSpeed(float angleDeg, float gap, float drop);
// The speed (km/h) to hold round a vertical loop of `radius` metres: it keeps the car pressed
// to the road at the top without overloading its springs at the bottom.
float loopSpeed(float radius);

}  // namespace platform
