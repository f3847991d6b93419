// SPDX-License-Identifier: MIT
// Scattering by density maps: each kind's candidates stand on a jittered grid as dense as its
// `perHectare`, and a candidate is kept with the probability the kind's map gives its spot.
#include "platform/scenery/scatter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <sstream>

#include "platform/engine/float_from_chars.h"

namespace platform {

namespace {

// Turns text lines into scenery kinds, files the road's samples in a coarse grid, and fills an
// InstancedSet with the candidates that pass the density map and the road test. The corridor has
// to exist before scatter() runs, since its lo()..hi() box is the area walked and its grid answers
// the tests. Random values all come from mix(), started from the settings' seed and the kind's
// place in the list, so the order of kinds and the order of draws are part of the result.
constexpr float kCell = 32.0f;  // metres: the corridor's grid

// The scatter's own random numbers, so that scenery draws nothing from the game's.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}
float unit(std::uint64_t& state) {
  // The top 24 bits over 2^24 fit a float exactly, so the result runs from 0 up to
  // 16777215/16777216 and never reaches 1.
  state = mix(state);
  return static_cast<float>(state >> 40) / static_cast<float>(1ull << 24);
}
float hashAt(std::int64_t x, std::int64_t z, std::uint64_t seed) {
  std::uint64_t s = mix(
      seed ^ mix(static_cast<std::uint64_t>(x) * 0x100000001b3ull ^ static_cast<std::uint64_t>(z)));
  return unit(s);
}

// Smooth value noise in 0..1, in cells of `size` metres.
float noise(float x, float z, float size, std::uint64_t seed) {
  const float fx = x / size, fz = z / size;
  // Floor, not a plain cast: -0.2 belongs to cell -1, and truncation would fold it into cell 0.
  const auto ix = static_cast<std::int64_t>(std::floor(fx)),
             iz = static_cast<std::int64_t>(std::floor(fz));
  const float tx = fx - std::floor(fx), tz = fz - std::floor(fz);
  // Smoothstep weights have no slope at 0 and 1, so neighbouring cells meet without a crease.
  const float sx = tx * tx * (3 - 2 * tx), sz = tz * tz * (3 - 2 * tz);
  const float a = hashAt(ix, iz, seed), b = hashAt(ix + 1, iz, seed), c = hashAt(ix, iz + 1, seed),
              d = hashAt(ix + 1, iz + 1, seed);
  return glm::mix(glm::mix(a, b, sx), glm::mix(c, d, sx), sz);
}

// How much of a kind grows at (x, z): broad patches with ragged edges, 0 where it grows not.
float density(float x, float z, float cover, std::uint64_t seed) {
  // The weights add up to 1, which keeps n in 0..1; the altered seed gives the fine layer corner
  // values of its own.
  const float n = 0.7f * noise(x, z, 140.0f, seed) + 0.3f * noise(x, z, 35.0f, seed ^ 0x51ull);
  // With cover 0.6 the threshold is 0.4: n = 0.4 gives 0, 0.475 gives a half, and 0.55 or more
  // gives 1.
  return std::clamp((n - (1.0f - cover)) / 0.15f, 0.0f, 1.0f);
}

bool number(const std::string& text, float& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = floatFromChars(text.data(), end, out);
  // The whole text must be used up, so a number with a unit behind it is refused.
  return ec == std::errc() && p == end;
}

}  // namespace

bool sceneryShape(const std::string& name, MeshRenderer::Shape& out) {
  using S = MeshRenderer::Shape;
  static const std::pair<const char*, S> kShapes[] = {{"treeRound", S::TreeRound},
                                                      {"treePine", S::TreePine},
                                                      {"bush", S::Bush},
                                                      {"rock", S::Rock},
                                                      {"cactus", S::Cactus},
                                                      {"building", S::Building},
                                                      {"fence", S::Fence},
                                                      {"lampPost", S::LampPost},
                                                      {"grandstand", S::Grandstand},
                                                      {"arrowBoard", S::ArrowBoard},
                                                      {"banner", S::Banner},
                                                      {"box", S::Box}};
  for (const auto& [n, s] : kShapes)
    if (name == n) {
      out = s;
      return true;
    }
  return false;
}

bool parseHexColour(const std::string& t, glm::vec4& out) {
  // The length is tested first, so an empty string returns before t[0] is read.
  if ((t.size() != 7 && t.size() != 9) || t[0] != '#') return false;
  // Alpha stays 1 when only six digits are given.
  float c[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i * 2 + 1 < t.size(); ++i) {
    unsigned v = 0;
    auto [p, ec] = std::from_chars(t.data() + 1 + i * 2, t.data() + 3 + i * 2, v, 16);
    // A pair such as "4g" stops after one digit, which only the pointer check notices.
    if (ec != std::errc() || p != t.data() + 3 + i * 2) return false;
    c[i] = static_cast<float>(v) / 255.0f;
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

bool parseColours(const std::string& list, std::vector<glm::vec4>& out) {
  out.clear();
  std::istringstream in(list);
  for (std::string c; std::getline(in, c, ',');) {
    glm::vec4 v;
    // An empty part, as between two commas in a row, fails here; `out` then still holds the
    // colours read before it.
    if (!parseHexColour(c, v)) return false;
    out.push_back(v);
  }
  return !out.empty();
}

bool readKindWords(std::istream& words, const std::string& line,
                   const std::function<WordRead(const std::string&, const std::string&)>& read,
                   std::string& why) {
  for (std::string word; words >> word;) {
    const auto eq = word.find('=');
    // Without an '=' the whole word becomes the key and the value is empty; with several, the
    // first one splits.
    const std::string key = word.substr(0, eq),
                      value = eq == std::string::npos ? "" : word.substr(eq + 1);
    switch (read(key, value)) {
      case WordRead::Ok:
        break;
      case WordRead::UnknownKey:
        why = "unknown key \"" + key + "\" in \"" + line + "\"";
        return false;
      case WordRead::BadValue:
        why = "\"" + word + "\" does not read (in \"" + line + "\")";
        return false;
    }
  }
  return true;
}

bool parseScatterKind(const std::string& line, ScatterKind& out, std::string& why) {
  std::istringstream in(line);
  // Filled apart from `out`, which stays untouched when the line fails. Keys left out keep the
  // struct's defaults, and a repeated key takes its last value.
  ScatterKind k;
  if (!(in >> k.name) || !sceneryShape(k.name, k.shape)) {
    why = "\"" + k.name + "\" is not a scenery shape";
    return false;
  }
  auto read = [&k](const std::string& key, const std::string& value) {
    bool ok = false;
    if (key == "perHectare") {
      // Zero is allowed and gives a kind without instances; the upper limit of 400 means
      // candidates 5 m apart.
      ok = number(value, k.perHectare) && k.perHectare >= 0.0f && k.perHectare <= 400.0f;
    } else if (key == "size") {
      // Split before reading, so "6..11" becomes "6" and "11"; a single number has no dots and is
      // refused.
      const auto dots = value.find("..");
      ok = dots != std::string::npos && number(value.substr(0, dots), k.minSize) &&
           number(value.substr(dots + 2), k.maxSize) && k.minSize > 0.0f &&
           k.maxSize >= k.minSize && k.maxSize <= 200.0f;
    } else if (key == "width") {
      ok = number(value, k.width) && k.width > 0.0f && k.width <= 10.0f;
    } else if (key == "cover") {
      ok = number(value, k.cover) && k.cover >= 0.0f && k.cover <= 1.0f;
    } else if (key == "drawDistance") {
      ok = number(value, k.drawDistance) && k.drawDistance > 0.0f;
    } else if (key == "colors") {
      ok = parseColours(value, k.colors);
    } else {
      return WordRead::UnknownKey;
    }
    return ok ? WordRead::Ok : WordRead::BadValue;
  };
  if (!readKindWords(in, line, read, why)) return false;
  out = std::move(k);
  return true;
}

// Works in two passes, because the grid can only be sized once the bounds of all samples are
// known. An empty path leaves no cells: clearOfRoad() then answers true and nearRoad() false.
RoadCorridor::RoadCorridor(const TrackPath& path, float clearance, float reach)
    : clearance_(clearance) {
  if (path.empty()) return;
  lo_ = glm::vec2(1e30f);
  hi_ = glm::vec2(-1e30f);
  for (const TrackSample& s : path.samples()) {
    lo_ = glm::min(lo_, glm::vec2(s.position.x, s.position.z));
    hi_ = glm::max(hi_, glm::vec2(s.position.x, s.position.z));
    widest_ = std::max(widest_, s.halfWidth);
  }
  // The extra cell on top of `reach` keeps samples off the grid's border, so the casts to cell
  // numbers below work on positive values.
  lo_ -= reach + kCell;
  hi_ += reach + kCell;
  nx_ = static_cast<int>(std::ceil((hi_.x - lo_.x) / kCell));
  nz_ = static_cast<int>(std::ceil((hi_.y - lo_.y) / kCell));
  cells_.resize(static_cast<std::size_t>(nx_) * nz_);
  near_.assign(cells_.size(), 0);
  // Rounded up to whole cells: a reach of 300 m is 9.4 cells, so 10.
  const int spread = static_cast<int>(std::ceil(reach / kCell));
  for (const TrackSample& s : path.samples()) {
    const int cx = static_cast<int>((s.position.x - lo_.x) / kCell),
              cz = static_cast<int>((s.position.z - lo_.y) / kCell);
    cells_[cell(cx, cz)].push_back(s);
    for (int dz = -spread; dz <= spread; ++dz)
      for (int dx = -spread; dx <= spread; ++dx)
        if (dx * dx + dz * dz <= spread * spread && cx + dx >= 0 && cx + dx < nx_ && cz + dz >= 0 &&
            cz + dz < nz_)
          near_[cell(cx + dx, cz + dz)] = 1;
  }
}

// Row by row along x. Callers check or clamp the range first, as nothing is checked here.
std::size_t RoadCorridor::cell(int cx, int cz) const {
  return static_cast<std::size_t>(cz) * static_cast<std::size_t>(nx_) +
         static_cast<std::size_t>(cx);
}

bool RoadCorridor::nearRoad(float x, float z) const {
  const int cx = static_cast<int>(std::floor((x - lo_.x) / kCell)),
            cz = static_cast<int>(std::floor((z - lo_.y) / kCell));
  return cx >= 0 && cz >= 0 && cx < nx_ && cz < nz_ && near_[cell(cx, cz)];
}

bool RoadCorridor::clearOfRoad(float x, float z, float radius) const {
  if (cells_.empty()) return true;
  // The widest half-width on the path bounds the search, as the samples near this point are not
  // known yet; each one is then judged by its own half-width. With 6 + 16 + 2 = 24 m the span is
  // one cell, so 3 by 3 cells are looked at.
  const float reach = widest_ + clearance_ + radius;
  const int span = static_cast<int>(std::ceil(reach / kCell));
  const int cx = static_cast<int>(std::floor((x - lo_.x) / kCell)),
            cz = static_cast<int>(std::floor((z - lo_.y) / kCell));
  for (int j = std::max(0, cz - span); j <= std::min(nz_ - 1, cz + span); ++j)
    for (int i = std::max(0, cx - span); i <= std::min(nx_ - 1, cx + span); ++i)
      for (const TrackSample& s : cells_[cell(i, j)]) {
        const float keep = s.halfWidth + clearance_ + radius;
        const float dx = s.position.x - x, dz = s.position.z - z;
        if (dx * dx + dz * dz < keep * keep) return false;
      }
  return true;
}

std::size_t scatter(const std::vector<ScatterKind>& kinds, const RoadCorridor& corridor,
                    const ScatterSettings& settings, InstancedSet& set) {
  std::size_t placed = 0;
  for (std::size_t n = 0; n < kinds.size(); ++n) {
    const ScatterKind& k = kinds[n];
    // Added even when nothing will be placed, so the set gets one kind per entry.
    const std::size_t index = set.addKind(k.name, k.shape, k.drawDistance);
    if (k.perHectare <= 0.0f) continue;
    // The place in the list enters the seed, so two entries of the same shape scatter differently.
    const std::uint64_t seed = mix(settings.seed * 0x2545f4914f6cdd1dull + n);
    // A hectare is 100 m by 100 m: 25 per hectare gives a spacing of 20 m, one candidate per 400
    // m².
    const float spacing = 100.0f / std::sqrt(k.perHectare);
    const glm::vec2 lo = corridor.lo(), hi = corridor.hi();
    std::uint64_t draw = seed;
    for (float z = lo.y; z < hi.y; z += spacing)
      for (float x = lo.x; x < hi.x; x += spacing) {
        const float px = x + unit(draw) * spacing, pz = z + unit(draw) * spacing;
        // Drawn before any test, so a rejected candidate uses as many values as the next. A kept
        // one draws two more for its tint, so changing which candidates pass also changes the
        // later ones of the kind.
        const float keep = unit(draw), yaw = unit(draw) * 6.2831853f, size = unit(draw),
                    shade = unit(draw), pick = unit(draw);
        // `keep` is below 1, so density 1 keeps every candidate and density 0 none.
        if (!corridor.nearRoad(px, pz) || keep >= density(px, pz, k.cover, seed)) continue;
        const float h = glm::mix(k.minSize, k.maxSize, size);
        const float w = h * k.width * (0.85f + 0.3f * shade);
        // The footprint is a square at most (a building), turned any way: its corners reach
        // 0.71 of its width.
        if (!corridor.clearOfRoad(px, pz, w * 0.71f)) continue;
        if (settings.standsOn && !settings.standsOn(px, pz, w * 0.71f)) continue;
        const float ground = settings.groundAt ? settings.groundAt(px, pz) : 0.0f;
        // Rocks and bushes are round below as above: half buried, as a boulder lies, not
        // balanced on their lowest point.
        using Shape = MeshRenderer::Shape;
        // A rock 2 m high gets its centre 2 * (0.5 - 0.3) = 0.4 m above the ground instead of 1 m.
        const float sunk = k.shape == Shape::Rock ? 0.3f : k.shape == Shape::Bush ? 0.15f : 0.0f;
        glm::mat4 m = glm::translate(glm::mat4(1.0f), {px, ground + h * (0.5f - sunk), pz});
        // Each glm call multiplies on the right, so a vertex is scaled first, then turned, then
        // moved.
        m = glm::rotate(m, yaw, {0, 1, 0});
        m = glm::scale(m, {w, h, w});
        // Between two of the kind's colours, a little lighter or darker: no two quite alike.
        const auto pickOf = [&](float u) {
          // Needs at least one colour, as size() - 1 would wrap round on an empty list. With
          // three, u = 0.7 gives 2.1 and so index 2.
          return std::min(k.colors.size() - 1,
                          static_cast<std::size_t>(u * static_cast<float>(k.colors.size())));
        };
        const float blend = unit(draw);
        glm::vec4 tint = glm::mix(k.colors[pickOf(pick)], k.colors[pickOf(unit(draw))], blend);
        // `shade` also set the width, so wider instances are lighter; alpha is left alone.
        tint = glm::vec4(glm::vec3(tint) * (0.88f + 0.24f * shade), tint.a);
        set.add(index, m, tint);
        ++placed;
      }
  }
  return placed;
}

}  // namespace platform
