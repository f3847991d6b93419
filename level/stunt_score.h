// SPDX-License-Identifier: MIT
// The run's stunt score on the player's car: it reads the car's motion every fixed step (its
// pose, speed and wheels on the road, and the turning blades of fans and windmills near it),
// finds the tricks in it and chains them into combos, and says so in short pop-ups while
// driving. At the finish the score is offered to the save as the best of its level and car.
// A lost life loses the combo under way, not the score banked: a life that reloads the level
// carries it into the scene that comes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "level/stunt_combo.h"
#include "level/stunt_tricks.h"
#include "platform/engine/behaviour.h"
#include "platform/ui/text.h"

class StuntScore : public platform::Behaviour {
 public:
  platform::Handle<platform::SceneObject> trickPopup;  // the pop-up of the trick just landed
  platform::Handle<platform::Text> trickText;          // its line
  platform::Handle<platform::SceneObject>
      comboPopup;  // the pop-up of the chain: growing, banked, lost
  platform::Handle<platform::Text> comboText;
  float popupSeconds = 1.5f;  // game time a pop-up stays up

  static inline platform::Handle<StuntScore> Instance;
  // The score banked so far in this attempt at the level, for a reload after a lost life.
  static inline std::int32_t carried = 0;

  std::int32_t score() const { return combo_.banked(); }
  const StuntCombo& combo() const { return combo_; }
  // Set once the level is finished: whether the score became the best, and the best before.
  bool finishedRun() const { return finished_; }
  bool newBest() const { return newBest_; }
  std::int32_t previousBest() const { return previousBest_; }

  // "12,450".
  static std::string points(std::int32_t value);
  // What a pop-up says of a trick: "FLIP +500", "2x BARREL ROLL +800", "AIR 1.4 s +280".
  static std::string describe(const Trick& trick);

  void onContactBegan(platform::SceneObject& other) override;

 protected:
  void onWake() override { Instance = this; }
  void onStart() override;
  void onFixedStep() override;
  void onUpdate() override;

 private:
  void finish();
  void lose();
  void popUp(const platform::Handle<platform::SceneObject>& popup,
             const platform::Handle<platform::Text>& text, const std::string& line, float& left);
  const std::vector<BladeSight>& bladesNear(const glm::vec3& at);

  StuntTricks tricks_;
  StuntCombo combo_;
  bool started_ = false;
  bool stopped_ = false;
  bool finished_ = false;
  bool newBest_ = false;
  bool losing_ = false;  // a lost life is being handled
  std::int32_t previousBest_ = 0;
  float trickLeft_ = 0.0f, comboLeft_ = 0.0f;
  std::vector<BladeSight> blades_;
};
