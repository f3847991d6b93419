// SPDX-License-Identifier: MIT
// What a level gets from its road alone: trigger boxes under and beside it where a car leaving
// it falls (a jump's gap, a bridge, a loop), round the ground it can drive on and under its
// water, and a floor under the whole world that catches what gets past them. The trigger's tag
// comes from the kinds table, so the game decides what a catch means. Private to platform/scene.
#pragma once

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/track/terrain_field.h"
#include "platform/track/track.h"

namespace platform {

// Boxes of about 12 m of road each (up to 48 m where the road runs straight and level), in the
// level root whose origin is the road's point `origin` before it is shifted there.
nlohmann::json catchZones(const TrackLayout& layout, const std::vector<TrackPiece>& pieces,
                          const glm::vec3& origin, const std::string& tag);
// How far past the road's footprint the world floor reaches on every side.
inline constexpr float kFloorMargin = 2000.0f;
nlohmann::json worldFloor(const TrackLayout& layout, const glm::vec3& origin,
                          const std::string& tag);
// A car this far under the water has gone in.
inline constexpr float kWaterCatchBelow = 0.8f;
inline constexpr float kEdgeCatchThick = 4.0f;
inline constexpr float kEdgeCatchTall = 400.0f;
// The boxes under the ground's water and round the part of it a car can reach.
nlohmann::json terrainCatch(const TerrainFrame& frame, const glm::vec3& origin,
                            const std::string& tag);

}  // namespace platform
