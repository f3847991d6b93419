// SPDX-License-Identifier: MIT
// Scenario commands about what must stay as it was: turn an object, remember where it stands or
// what a save key holds, and check later that neither has changed (a car that must not creep
// off, coins that must not be taken, after a level has ended).
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/host/game_host.h"
#include "platform/scenario/scenario.h"
#include "platform/scenario/scenario_support.h"

namespace platform {

namespace {

using R = CommandResult;

// turn PATH RX RY RZ: the object's world rotation set to these angles (degrees, applied about
// X, then Y, then Z of the world), its position kept.
R turn(GameHost& h, ScenarioState&, const CommandArgs& a) {
  PathTarget t;
  R r;
  if (!target(h, a.words[0], t, r)) return r;
  glm::vec3 deg;
  if (!parseVec3(a.words, 1, deg)) return R::invalid("turn PATH RX RY RZ takes three angles");
  const glm::quat q = glm::angleAxis(glm::radians(deg.z), glm::vec3(0, 0, 1)) *
                      glm::angleAxis(glm::radians(deg.y), glm::vec3(0, 1, 0)) *
                      glm::angleAxis(glm::radians(deg.x), glm::vec3(1, 0, 0));
  t.object->transform().setRotation(q);
  return R::ok();
}

R markKey(GameHost& h, ScenarioState& s, const CommandArgs& a) {
  s.keyMarks[a.words[0]] = h.save().get(a.words[0]);
  return R::ok();
}

R expectUnchangedKey(GameHost& h, ScenarioState& s, const CommandArgs& a) {
  const auto it = s.keyMarks.find(a.words[0]);
  if (it == s.keyMarks.end())
    return R::invalid("no `mark key " + a.words[0] + "` before this line");
  const std::int32_t got = h.save().get(a.words[0]);
  if (got != it->second)
    return R::failed("key " + a.words[0] + " still " + std::to_string(it->second),
                     std::to_string(got));
  return R::ok();
}

R mark(GameHost& h, ScenarioState& s, const CommandArgs& a) {
  PathTarget t;
  R r;
  if (!target(h, a.words[0], t, r)) return r;
  s.marks[a.words[0]] = t.object->transform().position();
  return R::ok();
}

R expectStill(GameHost& h, ScenarioState& s, const CommandArgs& a) {
  double tol;
  if (!parseNumber(a.words[1], tol)) return R::invalid("expect still PATH TOLERANCE (metres)");
  const auto it = s.marks.find(a.words[0]);
  if (it == s.marks.end()) return R::invalid("no `mark " + a.words[0] + "` before this line");
  PathTarget t;
  R r;
  if (!target(h, a.words[0], t, r)) return r;
  const glm::vec3 got = t.object->transform().position();
  if (glm::length(got - it->second) > tol)
    return R::failed(a.words[0] + " within " + a.words[1] + " m of " + formatVec3(it->second),
                     formatVec3(got));
  return R::ok();
}

}  // namespace

void addPoseCommands(CommandTable& t) {
  t.add({"turn", 4, 4, turn});
  t.add({"mark", 1, 1, mark});
  t.add({"mark key", 1, 1, markKey});
  t.add({"expect unchanged key", 1, 1, expectUnchangedKey});
  t.add({"expect still", 2, 2, expectStill});
}

}  // namespace platform
