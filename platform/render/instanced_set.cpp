// SPDX-License-Identifier: MIT
// Chunking and culling of instanced scenery.
#include "platform/render/instanced_set.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/render/frustum.h"

namespace platform {

std::size_t InstancedSet::addKind(std::string name, MeshRenderer::Shape shape, float drawDistance) {
  InstancedKind k;
  k.name = std::move(name);
  k.shape = shape;
  k.drawDistance = drawDistance;
  k.fade = std::min(80.0f, drawDistance * 0.25f);
  // A third of the way out: a bush is some ten pixels tall there at 1280 x 720.
  k.detailDistance = std::max(40.0f, drawDistance * 0.35f);
  kinds_.push_back(std::move(k));
  return kinds_.size() - 1;
}

void InstancedSet::add(std::size_t kind, const glm::mat4& model, const glm::vec4& tint) {
  SceneryInstance in;
  in.model = model;
  in.tint = tint;
  kinds_[kind].instances.push_back(in);
}

void InstancedSet::finish(float chunkMetres) {
  const float size = std::max(1.0f, chunkMetres);
  for (InstancedKind& k : kinds_) {
    // Stable: within a chunk the instances keep the order they were made in, so the same
    // level gives the same buffers.
    std::map<std::pair<long, long>, std::vector<SceneryInstance>> cells;
    for (SceneryInstance& in : k.instances) {
      const glm::mat3 m(in.model);
      in.radius = 0.87f * std::max({glm::length(m[0]), glm::length(m[1]), glm::length(m[2])});
      const glm::mat3 n = glm::transpose(glm::inverse(m));
      for (int c = 0; c < 3; ++c) in.normal[c] = n[c];
      const glm::vec3 p(in.model[3]);
      cells[{std::lround(std::floor(p.x / size)), std::lround(std::floor(p.z / size))}].push_back(
          in);
    }
    k.instances.clear();
    k.chunks.clear();
    for (auto& [cell, list] : cells) {
      InstanceChunk c;
      c.first = static_cast<std::uint32_t>(k.instances.size());
      c.count = static_cast<std::uint32_t>(list.size());
      c.lo = glm::vec3(1e30f);
      c.hi = glm::vec3(-1e30f);
      for (const SceneryInstance& in : list) {
        const glm::vec3 p(in.model[3]);
        c.lo = glm::min(c.lo, p - in.radius);
        c.hi = glm::max(c.hi, p + in.radius);
      }
      k.instances.insert(k.instances.end(), list.begin(), list.end());
      k.chunks.push_back(c);
    }
  }
}

std::size_t InstancedSet::instanceCount() const {
  std::size_t n = 0;
  for (const InstancedKind& k : kinds_) n += k.instances.size();
  return n;
}

void cullInstances(const InstancedSet& set, const glm::mat4& viewProj, const glm::vec3& eye,
                   std::vector<VisibleInstances>& out, const KeepSphere& keep, float scale) {
  const Frustum frustum(viewProj);
  for (const InstancedKind& k : set.kinds()) {
    VisibleInstances v;
    v.kind = &k;
    const float reach = k.drawDistance * scale, fadeFrom = reach - k.fade * scale;
    const float detail = k.detailDistance * scale;
    // The chunks in view, nearest first, so the depth test spares the pixels behind the near
    // ones their shading (a city's blocks hide much of each other).
    std::vector<std::pair<float, const InstanceChunk*>> seen;
    for (const InstanceChunk& c : k.chunks) {
      // The chunk's nearest point to the eye decides whether any of it is near enough.
      const float near = glm::length(glm::clamp(eye, c.lo, c.hi) - eye);
      if (near > reach || !frustum.sees(c.lo, c.hi)) {
        ++v.chunksCulled;
        continue;
      }
      seen.emplace_back(near, &c);
    }
    std::sort(seen.begin(), seen.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [near, chunk] : seen) {
      const InstanceChunk& c = *chunk;
      ++v.chunksDrawn;
      for (std::uint32_t i = c.first; i < c.first + c.count; ++i) {
        const SceneryInstance& in = k.instances[i];
        const glm::vec3 p(in.model[3]);
        const float d = glm::length(p - eye);
        if (d > reach) continue;
        // One by one as well: a chunk is 64 m across, and the view's edge and the camera's
        // own chunk leave many of its instances out of sight.
        if (!frustum.sees(p, in.radius) && glm::length(p - keep.centre) > keep.radius + in.radius)
          continue;
        std::vector<SceneryInstance>& list = d > detail ? v.far : v.instances;
        if (d <= fadeFrom) {
          list.push_back(in);
          continue;
        }
        // Fading: shrink about the instance's foot (its origin sits half a unit above it).
        const float s = std::max(0.0f, (reach - d) / std::max(1e-3f, k.fade * scale));
        SceneryInstance f = in;
        const glm::vec3 up(in.model[1]);
        for (int col = 0; col < 3; ++col) f.model[col] *= s;
        f.model[3] = glm::vec4(p - up * (0.5f * (1.0f - s)), 1.0f);
        list.push_back(f);
      }
    }
    if (v.size() || v.chunksCulled) out.push_back(std::move(v));
  }
}

}  // namespace platform
