// SPDX-License-Identifier: MIT
// A placed kind's parts: the objects of its prefab file with their formulas worked out, the
// parts whose "when" does not hold left out, and their poses carried from the kind's own frame
// (on the road at a distance, shifted sideways) into the level root's.
//
// In a prefab file (a list of objects, each as in a scene file):
//   "=FORMULA"          a number worked out from the place (see level_formula.h)
//   "${NAME}"           a text of the place (its name, kind, tag, a colour) inside any text
//   "when": "FORMULA"   on an object or a component: left out unless the formula holds
//   {"$point": [x,y,z]} in a list: the three coordinates of that point of the kind's frame in
//                       the level root's frame (an animation's key positions)
// Private to platform/scene.
#pragma once

#include <glm/glm.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/scene/level_formula.h"

namespace platform {

// A frame in the level root: origin and its right, up and forward axes.
struct PlaceFrame {
  glm::vec3 origin{0.0f}, right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
  glm::vec3 point(const glm::vec3& local) const {
    return origin + right * local.x + up * local.y + forward * local.z;
  }
};

struct PlaceValues {
  FormulaValues numbers;
  std::map<std::string, std::string> texts;
};

// Appends the parts of `prefab` (a list of objects, or one object) to `out`; without a frame the
// parts keep the poses they are written with. False with `why` at the first bad formula or text.
bool placeParts(const nlohmann::json& prefab, const PlaceValues& values, const PlaceFrame* frame,
                nlohmann::json& out, std::string& why);

}  // namespace platform
