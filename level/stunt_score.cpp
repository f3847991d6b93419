// SPDX-License-Identifier: MIT
// Feeding the car's motion to the trick reader, the combos to the pop-ups, and the finished
// run's score to the save.
#include "level/stunt_score.h"

#include <cstdio>

#include "level/checkpoint_controller.h"
#include "level/hand_over.h"
#include "level/level_ending.h"
#include "level/player_script.h"
#include "platform/engine/log.h"
#include "platform/engine/reflection.h"
#include "platform/render/mesh_renderer.h"
#include "platform/save/save_store.h"
#include "platform/vehiclekit/car_controller.h"
#include "props/fan_physice_based.h"
#include "props/fan_physice_based1.h"
#include "props/rotate1.h"
#include "props/rotate2.h"
#include "state/selection.h"

namespace {

// Blades further than this from the car cannot come near it within a step.
constexpr float kBladeSightMetres = 25.0f;

void show(const platform::Handle<platform::SceneObject>& o, bool on) {
  if (platform::SceneObject* s = o.get()) s->setActive(on);
}

// A blade is its box's longest side, through the object's centre.
void addBlade(std::vector<BladeSight>& out, const platform::Component& prop, const glm::vec3& at) {
  const platform::SceneObject& o = prop.object();
  if (!o.activeInHierarchy()) return;
  const glm::vec3 hub = o.transform().position();
  if (glm::length(hub - at) > kBladeSightMetres) return;
  // Without a mesh to measure, the blade is taken as one unit long on the object's x axis.
  glm::vec3 half{0.5f, 0.0f, 0.0f};
  if (const auto* m = o.getComponent<platform::MeshRenderer>()) {
    const glm::vec3 s = m->size;
    // Ties go to x, then to y. A size of (1, 6, 0.2) gives (0, 6, 0), halved below to reach from
    // the hub to one tip.
    half = s.x >= s.y && s.x >= s.z ? glm::vec3(s.x, 0, 0)
           : s.y >= s.z             ? glm::vec3(0, s.y, 0)
                                    : glm::vec3(0, 0, s.z);
    half *= 0.5f;
  }
  const glm::vec3 arm = o.transform().rotation() * half;
  // The id is the one onContactBegan() passes to touched(), so a contact and a sighting meet in
  // the same pass.
  out.push_back({o.id().index, hub - arm, hub + arm});
}

template <class... Props>
bool isBlade(const platform::SceneObject& o) {
  return ((o.getComponent<Props>() != nullptr) || ...);
}

}  // namespace

std::string StuntScore::points(std::int32_t value) {
  // Widened to 64 bits before negating, since the lowest 32-bit value has no positive counterpart.
  std::string digits = std::to_string(value < 0 ? -static_cast<std::int64_t>(value) : value);
  // Works from the right, so a comma put in does not shift the places still to come: 1234567
  // becomes 1234,567 and then 1,234,567.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
    digits.insert(static_cast<std::size_t>(i), ",");
  return value < 0 ? "-" + digits : digits;
}

std::string StuntScore::describe(const Trick& t) {
  std::string name;
  switch (t.kind) {
    case TrickKind::Airtime: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "AIR %.1f s", static_cast<double>(t.seconds));
      name = buf;
      break;
    }
    case TrickKind::Flip:
      name = "FLIP";
      break;
    case TrickKind::BarrelRoll:
      name = "BARREL ROLL";
      break;
    case TrickKind::Loop:
      name = "CLEAN LOOP";
      break;
    case TrickKind::Wall:
      name = "WALL RIDE";
      break;
    case TrickKind::NearMiss:
      name = "NEAR MISS";
      break;
  }
  if (t.count > 1) name = std::to_string(t.count) + "x " + name;
  return name + " +" + points(t.points);
}

void StuntScore::onStart() {
  // Read before finish() offers this run's score, so it stays the best from before the run.
  previousBest_ =
      save().runs().bestStunts(MainMenuSelection::levelNo, MainMenuSelection::carNumber);
  show(trickPopup, false);
  show(comboPopup, false);
}

void StuntScore::onFixedStep() {
  if (stopped_) return;
  // Tested ahead of the hand-over, so an ending stops the scoring even if driving never began. The
  // stopped_ flag lets finish() or lose() run once.
  if (levelHasEnded()) {
    stopped_ = true;
    if (currentLevelEnding()->finished())
      finish();
    else
      lose();
    return;
  }
  if (!started_) {
    if (!drivingHandedOver()) return;
    // Asked here, not at start: the checkpoint controller places the car in its own start.
    const CheckpointController* c = object().getComponent<CheckpointController>();
    if (c && c->restartedAtSavedPose()) combo_.setBanked(carried);
    // A run from the start has banked nothing yet, so this also clears what an earlier attempt
    // left behind.
    carried = combo_.banked();
    started_ = true;
  }
  // A lost life: the combo under way goes, and the car is put back somewhere else.
  const PlayerScript* player = object().getComponent<PlayerScript>();
  const bool losing = player && player->AutoChecker;
  // Acts on the first step of a lost life; the steps after it return without sampling. Since
  // lose() resets the trick reader, the first sample afterwards just records the new pose and the
  // jump there is not read as motion.
  if (losing && !losing_) lose();
  losing_ = losing;
  if (losing) return;

  const auto* car = object().getComponent<platform::CarController>();
  CarSample s;
  s.dt = static_cast<float>(time().fixedDeltaTime);
  s.position = transform().position();
  s.rotation = transform().rotation();
  s.speed = car ? car->speed : 0.0f;
  // With no car or vehicle to ask, four wheels count as down, so the missing data is not read as a
  // jump.
  s.wheelsDown = car && car->hasVehicle() ? car->wheelsOnGround() : 4;
  s.blades = bladesNear(s.position);
  const std::vector<Trick> landed = tricks_.step(s);
  // The crash is handled before this step's tricks are added, so a near miss in the same step
  // starts a new chain instead of being lost with the old one.
  if (tricks_.crashed() && combo_.drop()) popUp(comboPopup, comboText, "COMBO LOST", comboLeft_);
  if (!landed.empty()) {
    std::string line;
    for (const Trick& t : landed) {
      combo_.add(t);
      line += (line.empty() ? "" : "   ") + describe(t);
      log().line("stunt: " + describe(t));
    }
    popUp(trickPopup, trickText, line, trickLeft_);
    // A lone trick has no multiplier to show. With 500 and 400 chained the line reads "COMBO x2
    // 1,800".
    if (combo_.chainLength() > 1)
      popUp(comboPopup, comboText,
            "COMBO x" + std::to_string(combo_.multiplier()) + "  " + points(combo_.chainValue()),
            comboLeft_);
  }
  // Comes after add(), which zeroes the chain's timer, so a trick landing on the step where the
  // time would run out still joins the chain. Each banking updates carried, so a reload after a
  // lost life keeps it.
  if (combo_.advance(s.dt)) {
    carried = combo_.banked();
    log().line("stunts: " + points(combo_.banked()));
    popUp(comboPopup, comboText, "STUNTS " + points(combo_.banked()), comboLeft_);
  }
}

// The reader is reset even when there was no chain, so a half-done jump or pass cannot finish as a
// trick later.
void StuntScore::lose() {
  if (combo_.drop()) popUp(comboPopup, comboText, "COMBO LOST", comboLeft_);
  tricks_.reset();
}

void StuntScore::finish() {
  // Banked first, so that the chain still under way at the finish counts in the score offered
  // below.
  combo_.bankNow();
  carried = 0;
  finished_ = true;
  newBest_ = save().runs().offerStunts(MainMenuSelection::levelNo, MainMenuSelection::carNumber,
                                       combo_.banked());
}

// Refills one member buffer on each call, so the returned reference holds the blades of the latest
// call only.
const std::vector<BladeSight>& StuntScore::bladesNear(const glm::vec3& at) {
  blades_.clear();
  for (const auto* p : world().componentsOf<FanPhysiceBased>()) addBlade(blades_, *p, at);
  for (const auto* p : world().componentsOf<FanPhysiceBased1>()) addBlade(blades_, *p, at);
  for (const auto* p : world().componentsOf<Rotate1>()) addBlade(blades_, *p, at);
  for (const auto* p : world().componentsOf<Rotate2>()) addBlade(blades_, *p, at);
  return blades_;
}

void StuntScore::onContactBegan(platform::SceneObject& other) {
  // A touched blade's pass earns no near miss when the car gets clear of it.
  if (isBlade<FanPhysiceBased, FanPhysiceBased1, Rotate1, Rotate2>(other))
    tricks_.touched(other.id().index);
}

// A new line replaces the one showing and restarts its time. The caller passes the timer that
// belongs to the pop-up, so the trick and combo pop-ups run out independently.
void StuntScore::popUp(const platform::Handle<platform::SceneObject>& popup,
                       const platform::Handle<platform::Text>& text, const std::string& line,
                       float& left) {
  if (platform::Text* t = text.get()) t->text = line;
  show(popup, true);
  left = popupSeconds;
}

void StuntScore::onUpdate() {
  const float dt = deltaTime();
  // The first test keeps an expired timer from counting on, so the pop-up is hidden once, on the
  // frame that crosses zero.
  if (trickLeft_ > 0.0f && (trickLeft_ -= dt) <= 0.0f) show(trickPopup, false);
  if (comboLeft_ > 0.0f && (comboLeft_ -= dt) <= 0.0f) show(comboPopup, false);
}

// No field is marked required: show() and popUp() skip handles that are not set, and scoring goes
// on without pop-ups.
STUNTDRIVE_REFLECT(StuntScore) {
  r.field("trickPopup", &StuntScore::trickPopup);
  r.field("trickText", &StuntScore::trickText);
  r.field("comboPopup", &StuntScore::comboPopup);
  r.field("comboText", &StuntScore::comboText);
  r.field("popupSeconds", &StuntScore::popupSeconds);
}
