// SPDX-License-Identifier: MIT
// The centreline of a driven track: where the road runs, which way is up, how wide it is and
// how fast a driver should take it. The track kit fills it while it builds a level's road; the
// autopilot, the respawn checks and the level tools read it. Distances are metres along the
// centreline from the start pad.
#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

namespace platform {

struct TrackSample {
  double distance = 0.0;     // metres from the start, rising from sample to sample
  glm::vec3 position{0.0f};  // on the road surface, world space
  glm::vec3 forward{0.0f, 0.0f, 1.0f};
  glm::vec3 up{0.0f, 1.0f, 0.0f};     // the road's normal (banked, upside-down in a loop)
  glm::vec3 right{1.0f, 0.0f, 0.0f};  // up x forward: the driver's right (+X when facing +Z)
  float halfWidth = 5.0f;             // metres from the centreline to the road's edge
  float targetSpeed = 60.0f;          // km/h the autopilot aims for here
  bool nitro = false;                 // the track asks for nitro here
  bool gap = false;                   // no road under this point (a jump's hole)
};

class TrackPath {
 public:
  void clear() { samples_.clear(); }
  // Samples must come in rising distance order.
  void add(const TrackSample& sample) { samples_.push_back(sample); }
  const std::vector<TrackSample>& samples() const { return samples_; }
  bool empty() const { return samples_.empty(); }
  double length() const { return samples_.empty() ? 0.0 : samples_.back().distance; }

  // The centreline at a distance (clamped to the track), interpolated between samples.
  TrackSample at(double distance) const;
  // The same, found by walking from `cursor` (a sample index the caller keeps, and this
  // updates) instead of searching the whole path: a driver asks about distances close to the
  // ones it asked about before. The same answer as at(distance) from any cursor.
  TrackSample at(double distance, std::size_t& cursor) const;
  // The distance of the centreline point closest to p, searched within `window` metres of
  // `hint` (the caller's last known distance), so a loop's far side or a crossing road is not
  // mistaken for the car's. A negative window searches the whole track.
  double nearest(const glm::vec3& p, double hint = 0.0, double window = -1.0) const;

 private:
  std::size_t indexBefore(double distance) const;
  TrackSample between(std::size_t i, double distance) const;
  std::vector<TrackSample> samples_;
};

}  // namespace platform
