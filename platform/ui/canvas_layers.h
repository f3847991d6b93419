// SPDX-License-Identifier: MIT
// The order the UI is drawn in, shared by every renderer and by the pointer routing, so what is
// on top on screen is what a press reaches.
//
// Each shown canvas is a layer (a canvas nested in another's tree is a layer of its own): layers
// are drawn by sort order, then in scene order; within a layer its active objects are drawn depth
// first, children over their parent, later siblings over earlier ones.
#pragma once

#include <vector>

#include "platform/engine/scene_object.h"
#include "platform/ui/canvas.h"

namespace platform {

class World;

// Every shown canvas (Canvas::shown), bottom layer first.
std::vector<Canvas*> canvasesInDrawOrder(World& world);

// Calls f(object) for the active objects of the layer rooted at `root`, in draw order.
template <class F>
void forEachInLayer(SceneObject& root, F&& f) {
  auto visit = [&f](auto& self, SceneObject& o, bool isRoot) -> void {
    if (!o.activeInHierarchy() || (!isRoot && o.getComponent<Canvas>())) return;
    f(o);
    for (std::size_t i = 0; i < o.childCount(); ++i) self(self, *o.child(i), false);
  };
  visit(visit, root, true);
}

}  // namespace platform
