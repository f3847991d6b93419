// SPDX-License-Identifier: MIT
// A recorded drive as a compact blob: the car's pose at every fixed step (position, rotation,
// front-wheel steer and wheel spin), quantised (1 cm, 1/32767 of a quaternion component, 0.1
// degree of steer, 1/256 of a turn of spin), stored as deltas in variable-length integers and
// deflated. About 2 to 4 bytes a step for an ordinary drive: a 120 s run (6000 steps) stays
// well under 64 KB.
//
// decode() checks everything it reads (marker, sample count, sizes, every value), so a corrupt,
// truncated or oversized blob is refused with a reason, never read past its end.
#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct PoseSample {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float steerDegrees = 0.0f;  // front wheels, positive towards the car's right
  float spinTurns = 0.0f;     // wheel rotation, in turns (only its fraction is kept)
};

// The longest drive a blob may hold (30 minutes at 50 steps a second), and the largest blob
// accepted, so a damaged one cannot make us allocate without bound.
inline constexpr std::size_t kMaxPoseSamples = 90000;
inline constexpr std::size_t kMaxPoseBlobBytes = 1u << 20;

std::string encodePoses(const std::vector<PoseSample>& samples);
// The samples as quantised, or nothing with `why` set.
std::optional<std::vector<PoseSample>> decodePoses(const std::string& blob, std::string& why);

}  // namespace platform
