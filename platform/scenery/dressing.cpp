// SPDX-License-Identifier: MIT
// Where each kind of dressing goes along the road.
#include "platform/scenery/dressing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/engine/float_from_chars.h"
#include "platform/scenery/scatter.h"

namespace platform {

namespace {

bool number(const std::string& text, float& out, float lo, float hi) {
  const char* end = text.data() + text.size();
  auto [p, ec] = floatFromChars(text.data(), end, out);
  return ec == std::errc() && p == end && out >= lo && out <= hi;
}

// A flat road (no loop, wall or steep bank) with a deck under it: where dressing may stand.
bool dressable(const TrackSample& s) { return !s.gap && s.up.y > 0.94f; }

// How far the heading turns over the next `ahead` metres, in radians (positive: to the right).
float turnAhead(const TrackPath& path, double d, double ahead) {
  const TrackSample a = path.at(d), b = path.at(d + ahead);
  const glm::vec2 f0 = glm::normalize(glm::vec2(a.forward.x, a.forward.z) + 1e-6f),
                  f1 = glm::normalize(glm::vec2(b.forward.x, b.forward.z) + 1e-6f);
  // Right of +Z is +X in the game's frame.
  return std::atan2(f0.y * f1.x - f0.x * f1.y, glm::dot(f0, f1));
}

struct Placer {
  InstancedSet& set;
  const std::function<float(float, float)>& groundAt;
  std::size_t posts;
  std::size_t placed = 0;

  // An instance whose local +X is `x` and +Y up, its foot at `foot`, and under it a post of
  // `postWidth` (0: a plinth as wide as it, negative: none) down to the ground.
  void put(std::size_t kind, glm::vec3 foot, glm::vec3 x, glm::vec3 size, const glm::vec4& tint,
           float postWidth) {
    x = glm::normalize(glm::vec3(x.x, 0.0f, x.z));
    const glm::vec3 y(0, 1, 0), z = glm::cross(x, y);
    glm::mat4 m(glm::vec4(x * size.x, 0), glm::vec4(y * size.y, 0), glm::vec4(z * size.z, 0),
                glm::vec4(foot + y * (size.y * 0.5f), 1));
    set.add(kind, m, tint);
    ++placed;
    if (postWidth < 0.0f) return;
    const float ground = groundAt ? groundAt(foot.x, foot.z) : foot.y;
    const float drop = foot.y - ground;
    if (drop < 0.3f) return;
    const glm::vec3 post =
        postWidth > 0.0f ? glm::vec3(postWidth, drop, postWidth) : glm::vec3(size.x, drop, size.z);
    set.add(posts,
            glm::mat4(glm::vec4(x * post.x, 0), glm::vec4(y * post.y, 0), glm::vec4(z * post.z, 0),
                      glm::vec4(foot - y * (drop * 0.5f), 1)),
            glm::vec4(0.55f, 0.56f, 0.58f, 1.0f));
  }
};

}  // namespace

bool parseDressingKind(const std::string& line, DressingKind& out, std::string& why) {
  std::istringstream in(line);
  DressingKind k;
  in >> k.name;
  static const char* const kNames[] = {"fence", "lampPost", "banner", "grandstand", "arrowBoard"};
  bool known = false;
  for (const char* n : kNames) known = known || k.name == n;
  if (!known) {
    why = "\"" + k.name +
          "\" is no kind of dressing (fence, lampPost, banner, grandstand, arrowBoard)";
    return false;
  }
  auto read = [&k](const std::string& key, const std::string& value) {
    bool ok = false;
    if (key == "every")
      ok = number(value, k.every, 1.0f, 1000.0f);
    else if (key == "side")
      ok = number(value, k.side, 0.5f, 50.0f);
    else if (key == "height")
      ok = number(value, k.height, 0.1f, 50.0f);
    else if (key == "width")
      ok = number(value, k.width, 0.1f, 100.0f);
    else if (key == "colors")
      ok = parseColours(value, k.colors);
    else
      return WordRead::UnknownKey;
    return ok ? WordRead::Ok : WordRead::BadValue;
  };
  if (!readKindWords(in, line, read, why)) return false;
  out = std::move(k);
  return true;
}

std::size_t dress(const std::vector<DressingKind>& kinds, const TrackPath& path,
                  const std::function<float(float, float)>& groundAt, InstancedSet& set) {
  if (path.empty()) return 0;
  Placer p{set, groundAt, set.addKind("post", MeshRenderer::Shape::Cylinder, 350.0f)};
  const double length = path.length();
  for (const DressingKind& k : kinds) {
    MeshRenderer::Shape shape;
    sceneryShape(k.name, shape);
    const std::size_t kind = set.addKind(k.name, shape, k.name == "grandstand" ? 700.0f : 350.0f);
    auto colour = [&](std::size_t i) { return k.colors[i % k.colors.size()]; };
    // Beside the road at distance d, `side` metres past the edge on the right (+1) or left (-1);
    // the edge is the widest within a few metres, where a pad meets a narrower road.
    auto beside = [&](const TrackSample& s, float sideSign, float extra = 0.0f) {
      float wide = s.halfWidth;
      for (double a = -8.0; a <= 8.0; a += 2.0)
        wide = std::max(wide, path.at(s.distance + a).halfWidth);
      return s.position + s.right * (sideSign * (wide + k.side + extra));
    };
    std::size_t n = 0;
    if (k.name == "fence") {
      // Bays along every stretch that stays straight for the bay and the next.
      for (double d = k.width; d + k.width < length; d += k.width) {
        const TrackSample s = path.at(d);
        if (!dressable(s) || !dressable(path.at(d + k.width)) ||
            std::abs(turnAhead(path, d - k.width * 0.5, k.width * 2.0)) > 0.02f)
          continue;
        // A post under every third bay where the road runs above the ground.
        const float post = ++n % 3 == 0 ? 0.2f : -1.0f;
        for (float sign : {-1.0f, 1.0f})
          p.put(kind, beside(s, sign), s.forward, {k.width, k.height, 0.3f}, colour(n), post);
      }
    } else if (k.name == "lampPost" || k.name == "banner") {
      int turn = 0;
      for (double d = k.every * 0.5; d < length; d += k.every) {
        const TrackSample s = path.at(d);
        if (!dressable(s)) continue;
        const float sign = (turn++ % 2) ? 1.0f : -1.0f;
        // A lamp's arm (+X) reaches over the road; a banner faces it.
        const glm::vec3 x = k.name == "lampPost" ? -s.right * sign : s.forward;
        p.put(kind, beside(s, sign), x, {k.width, k.height, k.name == "lampPost" ? 0.6f : 0.3f},
              colour(n++), 0.25f);
      }
    } else if (k.name == "grandstand") {
      for (double d : {std::min(20.0, length * 0.5), std::max(0.0, length - 12.0)}) {
        const TrackSample s = path.at(d);
        for (float sign : {-1.0f, 1.0f}) {
          // Seats rise away from the road: local -Z, the front row, faces it.
          const glm::vec3 away = s.right * sign;
          p.put(kind, beside(s, sign, k.height * 0.5f), glm::cross(glm::vec3(0, 1, 0), away),
                {k.width, k.height, k.height}, colour(n++), 0.0f);
        }
      }
    } else if (k.name == "arrowBoard") {
      // Before each sharp turn, once: on its outside, facing the driver, pointing the way.
      for (double d = 30.0; d + 60.0 < length; d += 5.0) {
        const float turn = turnAhead(path, d + 30.0, 40.0);
        if (std::abs(turn) < 0.6f) continue;
        const TrackSample s = path.at(d);
        if (dressable(s)) {
          const float right = turn > 0.0f ? 1.0f : -1.0f;
          // Chevrons point along local +X: the driver's right, or turned round, the left.
          p.put(kind, beside(s, -right), s.right * right, {k.width, k.height, 0.3f}, colour(n++),
                0.2f);
        }
        d += 120.0;  // one board per turn
      }
    }
  }
  return p.placed;
}

}  // namespace platform
