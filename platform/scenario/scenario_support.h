// SPDX-License-Identifier: MIT
// Small parsing and formatting helpers shared by the scenario command files.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/engine/scene_object.h"
#include "platform/scenario/scenario.h"
#include "platform/scenario/scene_path.h"

namespace platform {

class CommandTable;
void addCoreCommands(CommandTable& t);
// Driving and the vehicle kit's on-screen controls (vehicle_commands.cpp).
void addVehicleCommands(CommandTable& t);
// Ads, buttons and sound (menu_commands.cpp).
void addMenuCommands(CommandTable& t);
// The mouse at a window pixel or over a widget (mouse_commands.cpp).
void addMouseCommands(CommandTable& t);
// Turning an object; checking that it, or a key, stayed as `mark` found it (pose_commands.cpp).
void addPoseCommands(CommandTable& t);

bool parseInteger(const std::string& s, std::int64_t& out);
bool parseNumber(const std::string& s, double& out);
bool parseBool(const std::string& s, bool& out);
bool parseVec3(const std::vector<std::string>& words, std::size_t from, glm::vec3& out);
std::string formatNumber(double v);
std::string formatVec3(const glm::vec3& v);

// The component of type T that a path names: the path's own component when it is one, else
// the first T on the object.
template <class T>
T* componentOf(const PathTarget& t) {
  if (auto* own = t.component ? dynamic_cast<T*>(t.component) : nullptr) return own;
  return t.object ? t.object->getComponent<T>() : nullptr;
}

// Resolves a path for a command; on failure sets `r` to a failed check naming the path.
bool target(GameHost& h, const std::string& path, PathTarget& out, CommandResult& r);

}  // namespace platform
