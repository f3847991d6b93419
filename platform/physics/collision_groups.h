// SPDX-License-Identifier: MIT
// Which kinds of body meet which: the groups every body and zone is put in, and the masks a
// ray cast (PhysicsService::rayCast) chooses what it may hit from.
#pragma once

namespace platform {

// Statics meet only dynamic bodies, zones meet what can move.
namespace collision_group {
inline constexpr int Dynamic = 1;
inline constexpr int Static = 2;
inline constexpr int Kinematic = 4;
inline constexpr int Zone = 16;
inline constexpr int DynamicMask = Dynamic | Static | Kinematic | Zone;
inline constexpr int StaticMask = Dynamic;
inline constexpr int KinematicMask = Dynamic | Zone;
inline constexpr int ZoneMask = Dynamic | Kinematic;
// Everything solid (no zones): what a wheel stands on.
inline constexpr int Solid = Dynamic | Static | Kinematic;
}  // namespace collision_group

}  // namespace platform
