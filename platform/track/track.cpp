// SPDX-License-Identifier: MIT
// Building a Track's road when its object wakes, and its scene fields.
#include "platform/track/track.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"
#include "platform/engine/reflection.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/services.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_service.h"
#include "platform/render/mesh_renderer.h"

namespace platform {

bool parsePieces(const std::vector<std::string>& texts, std::vector<TrackPiece>& out,
                 std::size_t& badIndex, std::string& error) {
  out.clear();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    auto p = parsePiece(texts[i], error);
    if (!p) {
      badIndex = i;
      return false;
    }
    out.push_back(std::move(*p));
  }
  return true;
}

TrackLayout layRoad(const std::vector<std::string>& pieces, float width, bool rails) {
  std::vector<TrackPiece> parsed;
  std::size_t bad = 0;
  std::string why;
  // The loader checked a level file's pieces; a hand-written scene keeps the good ones.
  if (!parsePieces(pieces, parsed, bad, why)) parsed.resize(bad);
  // The same width range a level file is held to; layTrack itself stops at the track's bounds.
  const float w = std::isfinite(width) ? std::clamp(width, 3.0f, 40.0f) : 10.0f;
  return layTrack(parsed, {w, rails});
}

void Track::build() const {
  if (built_) return;
  built_ = true;
  layout_ = layRoad(pieces, width, rails);
  path_ = pathOf(layout_, transform().worldMatrix());
  mesh_ = std::make_shared<const TriangleMesh>(meshOf(layout_));
}

const TrackPath& Track::path() const {
  build();
  return path_;
}

const TrackLayout& Track::layout() const {
  build();
  return layout_;
}

std::shared_ptr<const TriangleMesh> Track::mesh() const {
  build();
  return mesh_;
}

void Track::onWake() {
  build();
  if (auto* r = object().getComponent<MeshRenderer>()) {
    r->shape = MeshRenderer::Shape::Triangles;
    r->triangles = mesh_;
    r->size = glm::vec3(1.0f);
  }
  if (auto* c = object().getComponent<MeshCollider>()) {
    c->shape = MeshCollider::Shape::Triangles;
    c->triangles = mesh_;
    c->size = glm::vec3(1.0f);
  }
  // A collider built before the mesh was here must take the road's shape.
  if (PhysicsService* physics = world().services().physics) physics->markDirty(object());
}

STUNTDRIVE_REFLECT(Track) {
  r.field("pieces", &Track::pieces);
  r.field("width", &Track::width);
  r.field("rails", &Track::rails);
  r.field("source", &Track::source);
}

}  // namespace platform
