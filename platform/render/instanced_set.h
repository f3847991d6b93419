// SPDX-License-Identifier: MIT
// Scenery drawn many times over (trees, rocks, fence posts): per kind one shape and a list of
// instances, each a world matrix and a tint, sorted into a grid of chunks with their bounds.
// A frame keeps only the instances in view and near enough (cullInstances), the far ones apart
// to be drawn with fewer triangles, so the window sends those and draws each kind in two calls.
// Plain data: no graphics API here, and a recording renderer sees the very same culled lists the
// window draws.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/mesh_renderer.h"

namespace platform {

struct SceneryInstance {
  glm::mat4 model{1.0f};  // world matrix, the shape's size applied
  glm::vec4 tint{1.0f};   // the painted parts' colour (see shape_meshes.h)
  glm::vec3 normal[3]{};  // the normal matrix's columns, made once when the set is finished
  float radius = 0.0f;    // bounding sphere about model[3]
};

struct InstanceChunk {
  glm::vec3 lo{0.0f}, hi{0.0f};  // bounds of its instances' spheres
  std::uint32_t first = 0, count = 0;
};

struct InstancedKind {
  std::string name;  // for tests and messages ("pine", "fence")
  MeshRenderer::Shape shape = MeshRenderer::Shape::Box;
  // Metres from the camera at which an instance is gone; over the last `fade` metres before
  // it, it sinks and shrinks away, so the edge of the drawn disc does not pop.
  float drawDistance = 450.0f;
  float fade = 80.0f;
  // Metres from the camera beyond which an instance is drawn with its shape's far mesh (a few
  // triangles: see farShapeMesh), where the shape is a few pixels tall.
  float detailDistance = 135.0f;
  bool castsShadow = true;
  std::vector<SceneryInstance> instances;  // grouped by chunk once finished
  std::vector<InstanceChunk> chunks;
};

class InstancedSet {
 public:
  // A new kind; returns its index for add().
  std::size_t addKind(std::string name, MeshRenderer::Shape shape, float drawDistance = 450.0f);
  InstancedKind& kind(std::size_t i) { return kinds_[i]; }
  void add(std::size_t kind, const glm::mat4& model, const glm::vec4& tint);
  // Sorts every kind's instances into square chunks of `chunkMetres` on the ground and works
  // out their bounds and normal matrices. Call once, after the last add().
  void finish(float chunkMetres = 64.0f);

  const std::vector<InstancedKind>& kinds() const { return kinds_; }
  std::size_t instanceCount() const;

 private:
  std::vector<InstancedKind> kinds_;
};

// A kind's instances that a frame draws.
struct VisibleInstances {
  const InstancedKind* kind = nullptr;
  std::vector<SceneryInstance> instances;  // within the kind's detail distance
  std::vector<SceneryInstance> far;        // beyond it; shrunk where they fade
  std::size_t chunksDrawn = 0, chunksCulled = 0;
  std::size_t size() const { return instances.size() + far.size(); }
};

// Where instances are kept although the camera does not see them: the sun's shadow map
// reaches beside the view, and a tree there casts its shadow into it.
struct KeepSphere {
  glm::vec3 centre{0.0f};
  float radius = 0.0f;  // 0: keep nothing unseen
};

// Appends, for each kind with anything in view, the instances the camera sees (or that lie in
// `keep`) in the chunks it sees, within the kind's draw distance of `eye`. `reach` scales
// every kind's draw, fade and detail distances (a lower quality draws less).
void cullInstances(const InstancedSet& set, const glm::mat4& viewProj, const glm::vec3& eye,
                   std::vector<VisibleInstances>& out, const KeepSphere& keep = {},
                   float reach = 1.0f);

}  // namespace platform
