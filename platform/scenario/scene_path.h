// SPDX-License-Identifier: MIT
// Paths that name an object (and maybe one of its components) in the running scene.
//
//   Canvas/Panel/#2        names from the scene root; #N is the N-th child
//   ~TAG                   the first active descendant, depth first, with that tag
//   @Class                 the first active object with a component of that class (else an inactive
//   one) :field, :field[N]      follow that component's reference field (the N-th entry of a list)
// e.g. @MainMenu:successMsg, @LevelSeletion:levels[2]/~SavePoint
#pragma once

#include <string>
#include <string_view>

namespace platform {

class World;
class SceneObject;
class Component;

struct PathTarget {
  SceneObject* object = nullptr;
  Component* component = nullptr;  // set by @Class or a :field that points at a component
};

// False with the reason when the path names nothing.
bool resolvePath(World& world, std::string_view path, PathTarget& out, std::string& why);

// The component of that registered class on the object (the path's own one when it matches).
Component* componentOfClass(const PathTarget& target, std::string_view className);

}  // namespace platform
