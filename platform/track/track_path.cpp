// SPDX-License-Identifier: MIT
// Interpolation and closest-point search along a track's centreline.
#include "platform/track/track_path.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

// Works on a centreline stored as samples in rising distance: it gives the road's state at a
// distance, and the distance closest to a point. Both at() overloads clamp to the ends, find the
// last sample at or before the distance and pass its index to between(), which blends it with the
// next one. nearest() uses the same binary search to turn a window in metres into a range of
// segments, then projects the point onto each. The searches rely on the rising order and give
// wrong indices without it.
std::size_t TrackPath::indexBefore(double distance) const {
  // Finds the first sample beyond the distance, so the one before it is wanted: with samples at 0,
  // 10 and 20, a distance of 10 stops at index 2 and gives 1.
  auto it = std::upper_bound(samples_.begin(), samples_.end(), distance,
                             [](double d, const TrackSample& s) { return d < s.distance; });
  if (it == samples_.begin()) return 0;
  return static_cast<std::size_t>(it - samples_.begin()) - 1;
}

TrackSample TrackPath::at(double distance) const {
  if (samples_.empty()) return {};
  if (distance <= samples_.front().distance) return samples_.front();
  if (distance >= samples_.back().distance) return samples_.back();
  return between(indexBefore(distance), distance);
}

TrackSample TrackPath::at(double distance, std::size_t& cursor) const {
  if (samples_.empty()) return {};
  if (distance <= samples_.front().distance) return samples_.front();
  if (distance >= samples_.back().distance) return samples_.back();
  // The last sample at or before the distance, as indexBefore finds it.
  std::size_t i = std::min(cursor, samples_.size() - 1);
  while (i + 1 < samples_.size() && samples_[i + 1].distance <= distance) ++i;
  while (i > 0 && samples_[i].distance > distance) --i;
  // Reached only for distances strictly inside the track; the early returns above leave the cursor
  // as it was.
  cursor = i;
  return between(i, distance);
}

TrackSample TrackPath::between(std::size_t i, double distance) const {
  const TrackSample& a = samples_[i];
  const TrackSample& b = samples_[std::min(i + 1, samples_.size() - 1)];
  const double span = b.distance - a.distance;
  // Two samples at the same distance would divide by zero here, so t stays 0 and the first of them
  // is used.
  const float t = span > 0.0 ? static_cast<float>((distance - a.distance) / span) : 0.0f;
  TrackSample s = t < 0.5f ? a : b;  // flags and targets belong to the nearer sample
  s.distance = distance;
  s.position = glm::mix(a.position, b.position, t);
  s.forward = glm::normalize(glm::mix(a.forward, b.forward, t));
  s.up = glm::normalize(glm::mix(a.up, b.up, t));
  // Rebuilt from the blended axes instead of blended itself, which keeps it perpendicular to both.
  s.right = glm::normalize(glm::cross(s.up, s.forward));
  s.halfWidth = a.halfWidth + (b.halfWidth - a.halfWidth) * t;
  s.targetSpeed = a.targetSpeed + (b.targetSpeed - a.targetSpeed) * t;
  return s;
}

double TrackPath::nearest(const glm::vec3& p, double hint, double window) const {
  if (samples_.empty()) return 0.0;
  std::size_t lo = 0, hi = samples_.size() - 1;
  if (window >= 0.0) {
    lo = indexBefore(hint - window);
    // One past the sample before the window's far end, so the segment holding that end is searched
    // too.
    hi = std::min(samples_.size() - 1, indexBefore(hint + window) + 1);
  }
  double best = std::numeric_limits<double>::max();
  double bestDistance = samples_[lo].distance;
  // Closest point on each segment, so a coarse sampling still gives a smooth distance.
  for (std::size_t i = lo; i <= hi; ++i) {
    const TrackSample& a = samples_[i];
    // The last sample in the range starts no segment, so it is measured as a bare point; this also
    // covers a range of one sample.
    if (i == hi) {
      const double d2 = glm::dot(p - a.position, p - a.position);
      if (d2 < best) best = d2, bestDistance = a.distance;
      break;
    }
    const TrackSample& b = samples_[i + 1];
    const glm::vec3 ab = b.position - a.position;
    const float len2 = glm::dot(ab, ab);
    const float t =
        len2 > 0.0f ? std::clamp(glm::dot(p - a.position, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const glm::vec3 q = a.position + ab * t;
    const double d2 = glm::dot(p - q, p - q);
    if (d2 < best) best = d2, bestDistance = a.distance + (b.distance - a.distance) * t;
  }
  return bestDistance;
}

}  // namespace platform
