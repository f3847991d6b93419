// SPDX-License-Identifier: MIT
// Cross-sections piece by piece. Each piece starts from the frame (position, forward, up) the
// previous one ended in, so only a jump's gap leaves a hole.
#include "platform/track/track_layout.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kG = 9.81f;
constexpr float kStep = 1.0f;            // metres between sections
constexpr float kTopSpeed = 95.0f;       // km/h a car holds without nitro, with a little margin
constexpr float kBrake = 4.0f;           // m/s² the autopilot's targets allow for slowing down
constexpr float kApproach = 60.0f;       // metres before a jump or loop that must be at its speed
constexpr float kLandingSteady = 26.0f;  // the landing's straight slope, before its run-out
constexpr float kTakeOff = 1.0f;         // share of a kicker's angle a car really leaves at
constexpr double kLoopEase = 8.0;        // metres over which a loop's curvature builds up
constexpr double kLoopPace = 1.6;        // a loop's speed: v^2 = kLoopPace g radius
constexpr double kLoopLoad = 1.6;        // the load (in g) a car at that speed feels in the loop

float rad(float deg) { return deg * kPi / 180.0f; }
// How far past the hole a jump's flight is aimed: a longer jump leaves more room either way.
float landingAim(float gap) { return 2.0f + 0.3f * gap; }
float smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}
glm::vec3 rightOf(const glm::vec3& forward, const glm::vec3& up) {
  return glm::normalize(glm::cross(up, forward));
}

// Speed a car takes a flat or banked curve with, well inside its grip.
float curveSpeed(float radius, float bankDeg) {
  const float mu = 0.7f, t = std::tan(rad(std::abs(bankDeg)));
  const float v2 = kG * radius * (mu + t) / std::max(0.2f, 1.0f - mu * t);
  return std::min(kTopSpeed, 0.8f * std::sqrt(v2) * 3.6f);
}

TriangleMesh::Surface surfaceOf(PieceKind k) {
  using S = TriangleMesh::Surface;
  switch (k) {
    case PieceKind::Start:
      return S::Pad;
    case PieceKind::Finish:
      return S::Finish;
    case PieceKind::Jump:
      return S::Ramp;
    case PieceKind::Loop:
      return S::Loop;
    case PieceKind::Wall:
      return S::Wall;
    case PieceKind::Bridge:
      return S::Bridge;
    case PieceKind::Bumps:
      return S::Bumps;
    default:
      return S::Road;
  }
}

// The loop's profile in its own vertical plane: x ahead, y up, `angle` the heading turned so
// far. A car held at the loop's speed v (v^2 = kLoopPace g radius) feels the same load,
// kLoopLoad g, all the way round: curvature (kLoopLoad - cos angle) g / v^2, wide at the bottom
// where gravity adds to the load and tight at the top where it takes away. A circle would load a
// car five or six times its weight at the bottom, far past what its springs can hold. The
// curvature eases in over kLoopEase metres; the way down mirrors the way up.
class LoopShape {
 public:
  struct Point {
    float x = 0, y = 0, angle = 0;
  };
  explicit LoopShape(float radius) {
    const double v2 = kLoopPace * kG * radius, ds = 0.02;
    double s = 0, x = 0, y = 0, a = 0;
    half_.push_back({0, 0, 0});
    while (a < kPi) {
      const double k =
          std::max(1e-4, (kLoopLoad - std::cos(a)) * kG / v2 * std::min(1.0, s / kLoopEase));
      x += std::cos(a) * ds;
      y += std::sin(a) * ds;
      a += k * ds;
      s += ds;
      half_.push_back({static_cast<float>(x), static_cast<float>(y),
                       static_cast<float>(std::min(a, static_cast<double>(kPi)))});
    }
    step_ = static_cast<float>(ds);
    halfLength = static_cast<float>(s);
    speed = static_cast<float>(std::sqrt(v2) * 3.6);
  }
  Point at(float s) const {
    if (s <= halfLength) return pick(s);
    const Point m = pick(2 * halfLength - s);
    return {2 * half_.back().x - m.x, m.y, 2 * kPi - m.angle};
  }
  float height() const { return half_.back().y; }
  float exitAhead() const { return 2 * half_.back().x; }
  float halfLength = 0;
  float speed = 0;  // km/h to hold round the loop

 private:
  Point pick(float s) const {
    const auto i = std::min(half_.size() - 1, static_cast<std::size_t>(std::max(0.0f, s / step_)));
    return half_[i];
  }
  std::vector<Point> half_;
  float step_ = 0.02f;
};

class Layer {
 public:
  Layer(const TrackSettings& s, TrackLayout& out) : settings_(s), out_(out) {
    TrackSection first;
    first.halfWidth = s.width * 0.5f;
    first.rails = false;
    out_.sections.push_back(first);
    hw_ = first.halfWidth;
  }

  void piece(const TrackPiece& p, int index) {
    piece_ = &p;
    index_ = index;
    from_ = hw_;
    to_ = (p.width > 0.0f ? p.width : settings_.width) * 0.5f;
    travelled_ = 0.0f;
    taper_ = std::min(6.0f, std::max(1.0f, totalLength() * 0.5f));
    speed_ = p.speed > 0.0f ? p.speed : derivedSpeed(p);
    out_.pieceStart.push_back(out_.sections.back().distance);
    switch (p.kind) {
      case PieceKind::Curve:
        arc(p.angle, p.radius, p.turn, p.bank, 0.0f);
        break;
      case PieceKind::Wall:
        arc(p.angle, p.radius, p.turn, 0.0f, p.bank);
        break;
      case PieceKind::Slope:
        slope(p.length, p.rise);
        break;
      case PieceKind::Jump:
        jump(p);
        break;
      case PieceKind::Loop:
        loop(p.radius);
        break;
      case PieceKind::Bumps:
        bumps(p.length, p.count, p.height);
        break;
      default:
        straight(p.length);
        break;
    }
    out_.pieceEnd.push_back(out_.sections.back().distance);
  }

 private:
  float derivedSpeed(const TrackPiece& p) const {
    switch (p.kind) {
      case PieceKind::Start:
        return 60.0f;
      case PieceKind::Finish:
        return 50.0f;
      case PieceKind::Curve:
        return curveSpeed(p.radius, p.bank);
      case PieceKind::Wall:
        return curveSpeed(p.radius, p.bank * 0.25f);  // most of the turn on the floor
      case PieceKind::Slope:
        return std::abs(p.rise) / p.length > 0.15f ? 70.0f : 85.0f;
      case PieceKind::Jump:
        return jumpSpeed(p.angle, p.gap, p.drop) + 3.0f;  // the kicker slows a car
      case PieceKind::Loop:
        return loopSpeed(p.radius);
      case PieceKind::Bridge:
        return 55.0f;
      case PieceKind::Bumps:
        return 45.0f;
      default:
        return 85.0f;
    }
  }

  bool rails() const {
    if (piece_->kind == PieceKind::Wall || piece_->kind == PieceKind::Loop ||
        piece_->kind == PieceKind::Jump)
      return piece_->rails == 1;
    return piece_->rails == -1 ? settings_.rails : piece_->rails == 1;
  }

  // One section `ds` metres of road after the previous one.
  void emit(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up, float ds,
            float wallBank = 0.0f, bool hole = false) {
    travelled_ += ds;
    TrackSection s;
    const TrackSection& prev = out_.sections.back();
    s.distance = prev.distance + glm::length(position - prev.position);
    s.position = position;
    s.forward = glm::normalize(forward);
    s.up = glm::normalize(up - s.forward * glm::dot(up, s.forward));
    s.halfWidth = from_ + (to_ - from_) * smooth(travelled_ / taper_);
    s.wallBank = wallBank;
    s.rails = rails();
    s.hole = hole;
    s.targetSpeed = speed_;
    // A loop is climbed on nitro: the engine alone cannot hold the loop's speed up its side.
    s.nitro = piece_->nitro || piece_->kind == PieceKind::Loop;
    s.piece = index_;
    s.surface = surfaceOf(piece_->kind);
    out_.sections.push_back(s);
    hw_ = s.halfWidth;
    pos_ = position;
  }

  float totalLength() const {
    const TrackPiece& p = *piece_;
    switch (p.kind) {
      case PieceKind::Curve:
      case PieceKind::Wall:
        return rad(p.angle) * p.radius;
      case PieceKind::Loop:
        return 2.0f * LoopShape(p.radius).halfLength;
      case PieceKind::Jump:
        return 12.0f;
      default:
        return p.length;
    }
  }

  void straight(float length) {
    const int n = std::max(1, static_cast<int>(std::ceil(length / kStep)));
    const glm::vec3 p0 = pos_;
    for (int i = 1; i <= n; ++i) emit(p0 + f_ * (length * i / n), f_, u_, length / n);
    pos_ = p0 + f_ * length;
  }

  // A curve about the road's up axis; `bank` rolls the road towards the inside, easing in and
  // out; `wallBank` raises half-pipe sides instead.
  void arc(float angleDeg, float radius, int turn, float bankDeg, float wallBank) {
    const float total = rad(angleDeg);
    const float length = total * radius;
    const int n = std::max(2, static_cast<int>(std::ceil(length / kStep)));
    const glm::vec3 p0 = pos_, f0 = f_, side = rightOf(f_, u_) * static_cast<float>(turn);
    for (int i = 1; i <= n; ++i) {
      const float t = static_cast<float>(i) / n, a = total * t;
      const glm::vec3 p = p0 + f0 * (radius * std::sin(a)) + side * (radius * (1 - std::cos(a)));
      const glm::vec3 f = f0 * std::cos(a) + side * std::sin(a);
      const float ease = smooth(t / 0.25f) * smooth((1.0f - t) / 0.25f);
      const float b = rad(bankDeg) * ease;
      const glm::vec3 centre = glm::normalize(glm::cross(f, u_)) * -static_cast<float>(turn);
      // Half-pipe sides grow out of the road and sink back into it, so nothing stands in the
      // way of a car entering or leaving wide.
      emit(p, f, u_ * std::cos(b) + centre * std::sin(b), length / n, wallBank * ease);
    }
    f_ = f0 * std::cos(total) + side * std::sin(total);
    pos_ = p0 + f0 * (radius * std::sin(total)) + side * (radius * (1 - std::cos(total)));
  }

  // Height follows a smooth step, so the road meets level ground at both ends.
  void slope(float length, float rise) {
    const int n = std::max(2, static_cast<int>(std::ceil(length / kStep)));
    const glm::vec3 p0 = pos_, r = rightOf(f_, u_);
    for (int i = 1; i <= n; ++i) {
      const float t = static_cast<float>(i) / n;
      const float h = rise * t * t * (3 - 2 * t), dh = rise * 6 * t * (1 - t) / length;
      const glm::vec3 f = glm::normalize(f_ + u_ * dh);
      emit(p0 + f_ * (length * t) + u_ * h, f, glm::cross(f, r), length / n);
    }
    pos_ = p0 + f_ * length + u_ * rise;
  }

  void bumps(float length, int count, float height) {
    const int n = std::max(count * 8, static_cast<int>(std::ceil(length / (kStep * 0.5f))));
    const glm::vec3 p0 = pos_, r = rightOf(f_, u_);
    const float k = kPi * static_cast<float>(count) / length;
    for (int i = 1; i <= n; ++i) {
      const float x = length * static_cast<float>(i) / n;
      const float h = height * std::pow(std::sin(k * x), 2.0f);
      const float dh = height * 2 * std::sin(k * x) * std::cos(k * x) * k;
      const glm::vec3 f = glm::normalize(f_ + u_ * dh);
      emit(p0 + f_ * x + u_ * h, f, glm::cross(f, r), length / n);
    }
    pos_ = p0 + f_ * length;
  }

  // Pitch changing evenly with distance: a circular arc in the vertical plane.
  void pitchArc(float length, float fromDeg, float toDeg, float step) {
    const int n = std::max(2, static_cast<int>(std::ceil(length / step)));
    const glm::vec3 r = rightOf(f_, u_);
    glm::vec3 p = pos_;
    const float ds = length / n;
    for (int i = 1; i <= n; ++i) {
      const float mid = rad(fromDeg + (toDeg - fromDeg) * (i - 0.5f) / n);
      const float end = rad(fromDeg + (toDeg - fromDeg) * static_cast<float>(i) / n);
      p += (f_ * std::cos(mid) + u_ * std::sin(mid)) * ds;
      const glm::vec3 f = f_ * std::cos(end) + u_ * std::sin(end);
      emit(p, f, glm::cross(f, r), ds);
    }
    pos_ = p;
  }

  void jump(const TrackPiece& j) {
    const float kicker = j.ramp > 0.0f ? j.ramp : std::max(6.0f, j.angle * 0.6f);
    pitchArc(kicker, 0.0f, j.angle, 0.5f);
    // The hole: sections on the straight line from the lip to the landing, marked as no road.
    const glm::vec3 lip = pos_, land = lip + f_ * j.gap - u_ * j.drop;
    const int n = std::max(1, static_cast<int>(std::ceil(j.gap / kStep)));
    for (int i = 1; i <= n; ++i)
      emit(lip + (land - lip) * (static_cast<float>(i) / n), f_, u_, j.gap / n, 0.0f, true);
    pos_ = land;
    // The landing falls away at the angle a car at the jump's speed comes down with there.
    const float v = jumpSpeed(j.angle, j.gap, j.drop) / 3.6f;
    const float a = rad(j.angle) * kTakeOff, x = j.gap + landingAim(j.gap);
    const float slope = std::tan(a) - kG * x / (v * v * std::cos(a) * std::cos(a));
    const float landDeg = std::clamp(std::atan(-slope) * 180.0f / kPi, 2.0f, 30.0f);
    pitchArc(kLandingSteady, -landDeg, -landDeg, kStep);
    // A long run-out: the springs, already squeezed by the landing, must not bottom out here.
    pitchArc(std::max(16.0f, landDeg * 2.2f), -landDeg, 0.0f, 0.5f);
  }

  // A vertical loop drifting sideways by more than the road's width, so the way out runs
  // beside the way in. Its curvature eases in from straight road and tightens towards the top
  // (a teardrop, see LoopShape), which keeps the load on the car's springs far below a circle's.
  void loop(float radius) {
    const LoopShape shape(radius);
    const float total = 2.0f * shape.halfLength;
    const int n = std::max(48, static_cast<int>(std::ceil(total / (kStep * 0.5f))));
    const glm::vec3 p0 = pos_, r = rightOf(f_, u_);
    const float shift = 2.0f * std::max(hw_, to_) + 3.0f;
    auto lateral = [&](float t) { return shift * (t - std::sin(2 * kPi * t) / (2 * kPi)); };
    for (int i = 1; i <= n; ++i) {
      const float t = static_cast<float>(i) / n;
      const LoopShape::Point q = shape.at(t * total);
      const glm::vec3 p = p0 + f_ * q.x + u_ * q.y + r * lateral(t);
      const float drift = shift / total * (1 - std::cos(2 * kPi * t));  // d(lateral)/ds
      const glm::vec3 f =
          glm::normalize(f_ * std::cos(q.angle) + u_ * std::sin(q.angle) + r * drift);
      const glm::vec3 inward = -f_ * std::sin(q.angle) + u_ * std::cos(q.angle);
      emit(p, f, inward, total / n);
    }
    pos_ = p0 + f_ * shape.exitAhead() + r * shift;
  }

  const TrackSettings& settings_;
  TrackLayout& out_;
  const TrackPiece* piece_ = nullptr;
  int index_ = 0;
  glm::vec3 pos_{0.0f}, f_{0.0f, 0.0f, 1.0f}, u_{0.0f, 1.0f, 0.0f};
  float hw_ = 5.0f, from_ = 5.0f, to_ = 5.0f, travelled_ = 0.0f, speed_ = 60.0f;
  float taper_ = 1.0f;  // metres over which the width changes to the piece's own
};

// Targets a driver can actually follow: slow down in time for a slow piece, and arrive at a
// jump or loop already at its speed.
void smoothSpeeds(const std::vector<TrackPiece>& pieces, TrackLayout& t) {
  auto& s = t.sections;
  for (std::size_t i = s.size() - 1; i-- > 0;) {
    const float next = s[i + 1].targetSpeed / 3.6f;
    const float ds = static_cast<float>(s[i + 1].distance - s[i].distance);
    s[i].targetSpeed = std::min(s[i].targetSpeed, std::sqrt(next * next + 2 * kBrake * ds) * 3.6f);
  }
  // Sections come in piece order, so each piece's own run and the approach before it are found
  // by walking from where the piece starts: the whole pass stays linear in the sections.
  auto speedless = [&](const TrackSection& x) {
    const PieceKind k = pieces[static_cast<std::size_t>(x.piece)].kind;
    return k != PieceKind::Jump && k != PieceKind::Loop;
  };
  std::size_t first = 0;  // the first section of piece k (the front section stands before all)
  for (std::size_t k = 0; k < t.pieceStart.size(); ++k) {
    while (first < s.size() && s[first].piece < static_cast<int>(k)) ++first;
    std::size_t end = first;
    float need = 0.0f;
    for (; end < s.size() && s[end].piece == static_cast<int>(k); ++end)
      need = std::max(need, s[end].targetSpeed);
    const PieceKind kind = pieces[k].kind;
    if (kind == PieceKind::Jump || kind == PieceKind::Loop) {
      const double start = t.pieceStart[k];
      // Never inside an earlier jump or loop, which have speeds of their own to keep.
      for (std::size_t i = first; i-- > 0 && s[i].distance >= start - kApproach;)
        if (s[i].distance < start && speedless(s[i]))
          s[i].targetSpeed = std::max(s[i].targetSpeed, need);
    }
    first = end;
  }
  s.front().targetSpeed = s.size() > 1 ? s[1].targetSpeed : s.front().targetSpeed;
}

}  // namespace

float jumpSpeed(float angleDeg, float gap, float drop) {
  // A car leaves the lip flatter than the lip: its springs and its length lag the kicker.
  const float a = rad(angleDeg) * kTakeOff, c = std::cos(a), x = gap + landingAim(gap);
  // The flight that comes down to the landing's top edge `landingAim` past the hole.
  const float v2 = kG * x * x / (2 * c * c * (x * std::tan(a) + drop));
  return std::sqrt(v2) * 3.6f;
}

float loopSpeed(float radius) { return LoopShape(radius).speed; }

TrackLayout layTrack(const std::vector<TrackPiece>& pieces, const TrackSettings& settings) {
  TrackLayout out;
  Layer layer(settings, out);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    layer.piece(pieces[i], static_cast<int>(i));
    if (out.length() > kMaxTrackLength || out.sections.size() > kMaxTrackSections) {
      out.complete = false;
      break;
    }
  }
  if (out.sections.size() > 1) {
    out.sections.front().piece = out.sections[1].piece;
    out.sections.front().surface = out.sections[1].surface;
    out.sections.front().targetSpeed = out.sections[1].targetSpeed;
    smoothSpeeds(pieces, out);
  }
  return out;
}

TrackPath pathOf(const TrackLayout& layout, const glm::mat4& toWorld) {
  TrackPath path;
  const glm::mat3 turn(toWorld);
  for (const TrackSection& s : layout.sections) {
    TrackSample x;
    x.distance = s.distance;
    x.position = glm::vec3(toWorld * glm::vec4(s.position, 1.0f));
    x.forward = glm::normalize(turn * s.forward);
    x.up = glm::normalize(turn * s.up);
    x.right = rightOf(x.forward, x.up);
    x.halfWidth = s.halfWidth;
    x.targetSpeed = s.targetSpeed;
    x.nitro = s.nitro;
    x.gap = s.hole;
    path.add(x);
  }
  return path;
}

}  // namespace platform
