// SPDX-License-Identifier: MIT
// One piece of a level's road, as a level file writes it: a kind and a few numbers,
// "curve angle=90 radius=40 bank=8 turn=left". Lengths and radii are metres, angles degrees,
// speeds km/h. Keys a piece does not know, missing keys it needs and impossible values are
// errors, reported with the piece's own text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class PieceKind { Start, Finish, Straight, Curve, Slope, Jump, Loop, Wall, Bridge, Bumps };

struct TrackPiece {
  PieceKind kind = PieceKind::Straight;
  float length = 0.0f;  // along the road (pads, straight, slope, bridge, bumps)
  float width = 0.0f;   // road width; 0 keeps the track's width
  float angle = 0.0f;   // how far a curve or wall turns; a jump's kicker angle
  float radius = 0.0f;  // curve, wall, loop
  float bank = 0.0f;    // curve: the road's roll; wall: how steep its sides rise (up to 70)
  int turn = 0;         // -1 left, +1 right (curve, wall)
  float rise = 0.0f;    // slope: height gained (negative: down)
  float gap = 0.0f;     // jump: the hole's length
  float drop = 0.0f;    // jump: how much lower the landing starts than the kicker's lip
  float ramp = 0.0f;    // jump: kicker length (0: from the angle)
  int count = 0;        // bumps: how many humps
  float height = 0.0f;  // bumps: hump height
  int rails = -1;       // -1 the track's setting, 0 none, 1 both sides
  float speed = 0.0f;   // target km/h; 0 derives it from the geometry
  bool nitro = false;   // the autopilot (and a player) should use nitro here
  std::string text;     // the piece as written
};

const char* pieceKindName(PieceKind kind);

// Parses "kind key=value ..."; a bare word is a flag ("rails", "nitro", "left", "right").
std::optional<TrackPiece> parsePiece(std::string_view text, std::string& error);

}  // namespace platform
