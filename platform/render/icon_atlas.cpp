// SPDX-License-Identifier: MIT
// The icons as distance functions, made of a few round-ended strokes, discs, boxes and
// polygons, and the atlas rasterised from them.
#include "platform/render/icon_atlas.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace platform {

namespace {

// Describes each icon as a signed distance and samples it into a square RGBA atlas. Small
// primitives return distances that the icon functions join with min, carve with cut() and fatten
// by subtracting a constant, which also rounds the corners. iconDistance() picks the ink for a
// shape and iconDetailDistance() its darker marks; makeIconAtlas() evaluates both at every pixel
// centre and turns them into alpha and grey. Cells are filled by the shape's number, row by row,
// and cellUv() relies on that same layout.
constexpr float kPi = 3.14159265f;
// Farther than any real distance: it starts a running minimum, and as a result it gives zero
// coverage.
constexpr float kNone = std::numeric_limits<float>::max();

float circle(glm::vec2 p, glm::vec2 c, float r) { return glm::length(p - c) - r; }

float box(glm::vec2 p, glm::vec2 c, glm::vec2 half, float round) {
  const glm::vec2 q = glm::abs(p - c) - (half - round);
  return glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - round;
}

// A stroke from a to b, `half` thick each side, with round ends.
float stroke(glm::vec2 p, glm::vec2 a, glm::vec2 b, float half) {
  const glm::vec2 ab = b - a;
  // Clamping to the segment's ends is what makes them round. The ends a and b must differ, or this
  // divides zero by zero.
  const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
  return glm::length(p - a - ab * t) - half;
}

// A filled polygon (either winding): the distance to its nearest edge, negative inside.
float polygon(glm::vec2 p, std::initializer_list<glm::vec2> points) {
  const glm::vec2* v = points.begin();
  const std::size_t n = points.size();
  float d = kNone;
  bool inside = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    d = std::min(d, stroke(p, v[j], v[i], 0.0f));
    // Each edge crossed by a ray towards +x flips the side, so the winding does not matter.
    // Comparing with > at both ends counts a shared corner once and skips level edges, so the
    // division below never meets a zero height.
    if ((v[i].y > p.y) != (v[j].y > p.y) &&
        p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
      inside = !inside;
  }
  return inside ? -d : d;
}

// A band `half` thick each side of the circle of radius r about c, from angle `from` turning
// anticlockwise through `span` (radians), with round ends.
float arc(glm::vec2 p, glm::vec2 c, float r, float from, float span, float half) {
  const glm::vec2 q = p - c;
  float a = std::atan2(q.y, q.x) - from;
  // Brings the angle past `from` into one positive turn, so spans across the atan2 seam work. With
  // from at 80 degrees, a point at 20 gives -60, which becomes 300.
  a -= 2.0f * kPi * std::floor(a / (2.0f * kPi));
  if (a <= span) return std::abs(glm::length(q) - r) - half;
  const glm::vec2 e0 = c + r * glm::vec2(std::cos(from), std::sin(from));
  const glm::vec2 e1 = c + r * glm::vec2(std::cos(from + span), std::sin(from + span));
  return std::min(glm::length(p - e0), glm::length(p - e1)) - half;
}

// Takes `hole` out of a shape: inside the hole -hole is positive, so the larger value puts the
// point outside.
float cut(float d, float hole) { return std::max(d, -hole); }

float star(glm::vec2 p, glm::vec2 c, float outer, float inner) {
  // Ten corners, a point straight up.
  glm::vec2 v[10];
  for (int i = 0; i < 10; ++i) {
    const float a = kPi * 0.5f + static_cast<float>(i) * kPi / 5.0f;
    // Even corners take the outer radius and odd ones the inner: the first lies at 90 degrees, the
    // next at 126.
    v[i] = c + (i % 2 ? inner : outer) * glm::vec2(std::cos(a), std::sin(a));
  }
  return polygon(p, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]});
}

float speaker(glm::vec2 p) {
  return polygon(p, {{-0.72f, -0.24f},
                     {-0.38f, -0.24f},
                     {0.0f, -0.6f},
                     {0.0f, 0.6f},
                     {-0.38f, 0.24f},
                     {-0.72f, 0.24f}}) -
         0.03f;
}

float arrowLeft(glm::vec2 p) {
  return std::min({stroke(p, {-0.6f, 0.0f}, {0.66f, 0.0f}, 0.12f),
                   stroke(p, {-0.62f, 0.0f}, {-0.1f, 0.52f}, 0.12f),
                   stroke(p, {-0.62f, 0.0f}, {-0.1f, -0.52f}, 0.12f)});
}

float gear(glm::vec2 p) {
  const float sector = 2.0f * kPi / 8.0f;
  float a = std::atan2(p.y, p.x) + 0.5f * sector;
  // Folds the plane into one 45-degree sector centred on angle 0, so a single box serves as all
  // eight teeth. A point at 50 degrees becomes 72.5 with the half sector added, 27.5 after the
  // fold and 5 at the end.
  a = a - sector * std::floor(a / sector) - 0.5f * sector;
  const glm::vec2 q = glm::length(p) * glm::vec2(std::cos(a), std::sin(a));
  const float teeth = box(q, {0.7f, 0.0f}, {0.16f, 0.14f}, 0.04f);
  return cut(std::min(circle(p, {0, 0}, 0.6f), teeth), circle(p, {0, 0}, 0.25f));
}

float car(glm::vec2 p) {
  float d = box(p, {0.0f, -0.12f}, {0.88f, 0.22f}, 0.12f);
  d = std::min(d,
               polygon(p, {{-0.52f, 0.04f}, {0.4f, 0.04f}, {0.2f, 0.5f}, {-0.38f, 0.5f}}) - 0.04f);
  d = cut(d, polygon(p, {{-0.4f, 0.16f}, {-0.12f, 0.16f}, {-0.12f, 0.4f}, {-0.3f, 0.4f}}));
  d = cut(d, polygon(p, {{-0.02f, 0.16f}, {0.26f, 0.16f}, {0.14f, 0.4f}, {-0.02f, 0.4f}}));
  for (float x : {-0.5f, 0.5f}) {
    // The arch is cut before its wheel is added; the other way round the cut would remove the
    // wheel. The radii 0.3 and 0.21 leave a clear gap of 0.09 between them.
    d = cut(d, circle(p, {x, -0.36f}, 0.3f));
    d = std::min(d, circle(p, {x, -0.36f}, 0.21f));
  }
  return d;
}

float lock(glm::vec2 p) {
  const glm::vec2 top{0.0f, 0.26f};
  float shackle = arc(p, top, 0.36f, 0.0f, kPi, 0.1f);
  // Straight legs carry the half ring down to y = -0.1, below the body's top edge at 0.16, so the
  // two join without a gap.
  for (float x : {-0.36f, 0.36f})
    shackle = std::min(shackle, stroke(p, {x, top.y}, {x, -0.1f}, 0.1f));
  float d = std::min(shackle, box(p, {0.0f, -0.3f}, {0.62f, 0.46f}, 0.12f));
  d = cut(d, circle(p, {0.0f, -0.2f}, 0.13f));
  return cut(d, polygon(p, {{-0.06f, -0.24f}, {0.06f, -0.24f}, {0.1f, -0.56f}, {-0.1f, -0.56f}}));
}

float soundWaves(glm::vec2 p) {
  // The two arcs' half of a circle, opening 100 degrees to the right of the cone.
  const float half = 50.0f * kPi / 180.0f;
  return std::min(arc(p, {-0.05f, 0.0f}, 0.42f, -half, 2.0f * half, 0.07f),
                  arc(p, {-0.05f, 0.0f}, 0.7f, -half, 2.0f * half, 0.07f));
}

float restart(glm::vec2 p) {
  // A ring turning anticlockwise from the top right round to its right, the arrow on its end.
  const float from = 80.0f * kPi / 180.0f, to = 20.0f * kPi / 180.0f;
  const float r = 0.56f;
  // The span is 360 - (80 - 20) = 300 degrees, so the ring ends at 380, which is the 20 degrees
  // where the arrow head sits.
  const float ring = arc(p, {0, 0}, r, from, 2.0f * kPi - (from - to), 0.11f);
  const glm::vec2 end = r * glm::vec2(std::cos(to), std::sin(to));
  const glm::vec2 ahead{-std::sin(to), std::cos(to)}, out{std::cos(to), std::sin(to)};
  const float head =
      polygon(p, {end + ahead * 0.34f, end + out * 0.28f, end - out * 0.28f}) - 0.02f;
  return std::min(ring, head);
}

float home(glm::vec2 p) {
  float d = polygon(p, {{-0.84f, 0.02f}, {0.0f, 0.8f}, {0.84f, 0.02f}}) - 0.02f;
  d = std::min(d, box(p, {0.0f, -0.36f}, {0.56f, 0.44f}, 0.05f));
  // The door reaches down to y = -0.82, past the wall's foot at -0.8, so it opens through the
  // bottom edge rather than leaving a sill.
  return cut(d, box(p, {0.0f, -0.52f}, {0.15f, 0.3f}, 0.04f));
}

float video(glm::vec2 p) {
  float d = box(p, {-0.14f, 0.0f}, {0.6f, 0.46f}, 0.12f);
  d = std::min(d, polygon(p, {{0.4f, 0.0f}, {0.86f, 0.36f}, {0.86f, -0.36f}}) - 0.02f);
  return cut(d, polygon(p, {{-0.38f, -0.24f}, {0.14f, 0.0f}, {-0.38f, 0.24f}}));
}

}  // namespace

float iconDistance(Icon::Shape shape, glm::vec2 p) {
  using S = Icon::Shape;
  switch (shape) {
    case S::Play:
      return polygon(p, {{-0.42f, -0.64f}, {0.74f, 0.0f}, {-0.42f, 0.64f}}) - 0.06f;
    case S::Back:
      return arrowLeft(p);
    case S::Next:
      // Mirroring the sample point mirrors the picture, so one arrow serves both directions.
      return arrowLeft({-p.x, p.y});
    case S::Gear:
      return gear(p);
    case S::Car:
      return car(p);
    case S::Coin:
      return circle(p, {0, 0}, 0.84f);
    case S::Lock:
      return lock(p);
    case S::Star:
      return star(p, {0.0f, -0.06f}, 0.86f, 0.37f) - 0.03f;
    case S::SoundOn:
      return std::min(speaker(p), soundWaves(p));
    case S::SoundOff: {
      // Adding 0.08 to the sample point moves the speaker 0.08 to the left, making room for the
      // cross.
      const glm::vec2 q = p + glm::vec2(0.08f, 0.0f);
      return std::min({speaker(q), stroke(p, {0.32f, -0.22f}, {0.76f, 0.22f}, 0.08f),
                       stroke(p, {0.32f, 0.22f}, {0.76f, -0.22f}, 0.08f)});
    }
    case S::Pause:
      return std::min(box(p, {-0.3f, 0.0f}, {0.15f, 0.62f}, 0.06f),
                      box(p, {0.3f, 0.0f}, {0.15f, 0.62f}, 0.06f));
    case S::Restart:
      return restart(p);
    case S::Home:
      return home(p);
    case S::Close:
      return std::min(stroke(p, {-0.55f, -0.55f}, {0.55f, 0.55f}, 0.14f),
                      stroke(p, {-0.55f, 0.55f}, {0.55f, -0.55f}, 0.14f));
    case S::Check:
      return std::min(stroke(p, {-0.62f, 0.0f}, {-0.2f, -0.42f}, 0.14f),
                      stroke(p, {-0.2f, -0.42f}, {0.66f, 0.5f}, 0.14f));
    case S::Video:
      return video(p);
  }
  return kNone;
}

float iconDetailDistance(Icon::Shape shape, glm::vec2 p) {
  // The rim is a band between radii 0.61 and 0.71, inside the coin's 0.84 edge.
  if (shape == Icon::Shape::Coin)
    return std::min(std::abs(glm::length(p) - 0.66f) - 0.05f, star(p, {0.0f, -0.03f}, 0.4f, 0.17f));
  return kNone;
}

// Shape number 5 falls in column 1, row 1, giving (0.25, 0.25, 0.5, 0.5).
glm::vec4 IconAtlas::cellUv(Icon::Shape shape) const {
  const int i = static_cast<int>(shape);
  const float step = 1.0f / static_cast<float>(kColumns);
  const glm::vec2 at{static_cast<float>(i % kColumns) * step,
                     static_cast<float>(i / kColumns) * step};
  return {at, at + step};
}

IconAtlas makeIconAtlas(int cell) {
  // Cells are handed out by shape number, so a shape beyond the sixteenth would write outside the
  // texture.
  static_assert(Icon::kShapes <= IconAtlas::kColumns * IconAtlas::kColumns);
  IconAtlas atlas;
  atlas.cell = cell;
  atlas.size = cell * IconAtlas::kColumns;
  atlas.rgba.assign(static_cast<std::size_t>(atlas.size) * atlas.size * 4, 255);
  // Half a pixel of the cell in its own units: the width of the smoothed edge.
  const float pixel = 2.0f / static_cast<float>(cell);
  constexpr float kInset = 1.08f;
  // Neighbouring samples are kInset * pixel apart, about 0.0225 for a 96-pixel cell. Dividing by
  // that measures the distance in pixels: a sample on the edge gets 0.5, one half a pixel inside
  // gets 1 and one half a pixel outside gets 0.
  auto coverage = [pixel](float d) { return std::clamp(0.5f - d / (kInset * pixel), 0.0f, 1.0f); };
  for (int s = 0; s < Icon::kShapes; ++s) {
    const auto shape = static_cast<Icon::Shape>(s);
    const int x0 = (s % IconAtlas::kColumns) * cell, y0 = (s / IconAtlas::kColumns) * cell;
    for (int y = 0; y < cell; ++y)
      for (int x = 0; x < cell; ++x) {
        // Drawn a little inside the cell, so a clear border stays round every shape.
        const glm::vec2 p = kInset * glm::vec2{(static_cast<float>(x) + 0.5f) * pixel - 1.0f,
                                               1.0f - (static_cast<float>(y) + 0.5f) * pixel};
        const float ink = coverage(iconDistance(shape, p));
        // Details darken the ink; the rest stays white so filtering never greys an edge.
        const float shade = 1.0f - 0.4f * coverage(iconDetailDistance(shape, p));
        std::uint8_t* px =
            &atlas.rgba[(static_cast<std::size_t>(y0 + y) * atlas.size + (x0 + x)) * 4];
        // Full detail gives a shade of 0.6, stored as 153; plain ink and the clear surroundings
        // stay at 255.
        px[0] = px[1] = px[2] = static_cast<std::uint8_t>(std::lround(255.0f * shade));
        px[3] = static_cast<std::uint8_t>(std::lround(255.0f * ink));
      }
  }
  return atlas;
}

}  // namespace platform
