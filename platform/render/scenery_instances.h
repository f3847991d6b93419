// SPDX-License-Identifier: MIT
// A component that hands the draw list a set of instanced scenery (instanced_set.h), made by
// whoever lays the scenery out, in world space. Drawn while the component is enabled and its
// object active, like a mesh renderer.
#pragma once

#include <memory>

#include "platform/engine/component.h"
#include "platform/render/instanced_set.h"

namespace platform {

class SceneryInstances : public Component {
 public:
  std::shared_ptr<const InstancedSet> set;
};

}  // namespace platform
