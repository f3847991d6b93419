// SPDX-License-Identifier: MIT
// Loading the best run's drive and placing the ghost car along it each frame.
#include "level/ghost_car.h"

#include <algorithm>
#include <string>

#include "level/run_clock.h"
#include "platform/engine/log.h"
#include "platform/engine/reflection.h"
#include "platform/save/save_store.h"
#include "state/save_keys.h"
#include "state/selection.h"

namespace {

constexpr float kTwoPi = 6.2831853f;

void show(const platform::Handle<platform::SceneObject>& o, bool on) {
  if (platform::SceneObject* s = o.get()) s->setActive(on);
}

}  // namespace

void GhostCar::onStart() {
  const std::int32_t level = MainMenuSelection::levelNo, carNo = MainMenuSelection::carNumber;
  const platform::RunRecord* best = save().runs().best(level, carNo);
  if (best && !best->ghost.empty()) {
    std::string why;
    if (auto d = platform::decodePoses(best->ghost, why)) {
      drive_ = std::move(*d);
    } else {
      // The best time stays; only the drive it came with is lost.
      log().line("ghost: the recorded drive of level " + std::to_string(level) + " with car " +
                 std::to_string(carNo) + " is dropped: " + why);
      save().runs().dropGhost(level, carNo);
    }
  }
  show(car, false);
  showLabel();
}

void GhostCar::Toggle() {
  save().set(keys::ghostHidden, save().get(keys::ghostHidden) != 0 ? 0 : 1);
  showLabel();
}

void GhostCar::showLabel() {
  if (platform::Text* t = label.get())
    t->text = save().get(keys::ghostHidden) != 0 ? "GHOST: OFF" : "GHOST: ON";
}

void GhostCar::onLateUpdate() {
  const RunClock* clock = RunClock::Instance.get();
  const std::int64_t k = clock ? clock->steps() : 0;
  const bool on = !drive_.empty() && k > 0 && save().get(keys::ghostHidden) == 0;
  show(car, on);
  if (!on) return;
  // Sample k - 1 is the pose after k steps; between steps the ghost is drawn part way to the
  // next one, as the player's car is. Past its end it waits at its finish.
  const float a = clock->counting() ? static_cast<float>(time().fixedAlpha) : 0.0f;
  placeOnDrive(drive_, static_cast<std::size_t>(k - 1), a, *car.get(), wheels);
}

void placeOnDrive(const std::vector<platform::PoseSample>& drive, std::size_t i, float a,
                  platform::SceneObject& car,
                  const std::vector<platform::Handle<platform::SceneObject>>& wheels) {
  if (drive.empty()) return;
  const std::size_t last = drive.size() - 1;
  i = std::min(i, last);
  const std::size_t j = std::min(i + 1, last);
  const platform::PoseSample& p = drive[i];
  const platform::PoseSample& q = drive[j];
  car.transform().setPosition(glm::mix(p.position, q.position, a));
  car.transform().setRotation(glm::slerp(p.rotation, q.rotation, a));
  for (std::size_t w = 0; w < wheels.size(); ++w) {
    platform::SceneObject* wheel = wheels[w].get();
    if (!wheel) continue;
    const float steer = w < 2 ? glm::radians(p.steerDegrees) : 0.0f;
    wheel->transform().setLocalRotation(glm::angleAxis(steer, glm::vec3(0, 1, 0)) *
                                        glm::angleAxis(p.spinTurns * kTwoPi, glm::vec3(1, 0, 0)));
  }
}

STUNTDRIVE_REFLECT(GhostCar) {
  r.field("car", &GhostCar::car).required();
  r.field("wheels", &GhostCar::wheels);
  r.field("label", &GhostCar::label);
  r.operation("Toggle", &GhostCar::Toggle);
}
