// SPDX-License-Identifier: MIT
// Start placement. It must run before the car's checkpoint controller records the start pose,
// which the level scene ensures by placing the level roots before the cars in the file.
#include "level/player_position.h"

#include "platform/engine/reflection.h"

void PlayerPosition::onStart() {
  const platform::SceneObject* start = playerPosition.get();
  if (!start) return;
  const glm::vec3 p = start->transform().position();
  const glm::quat q = start->transform().rotation();
  for (const auto* car : {&player1, &player2, &player3, &player4}) {
    if (platform::SceneObject* o = car->get()) {
      o->transform().setPosition(p);
      o->transform().setRotation(q);
    }
  }
}

STUNTDRIVE_REFLECT(PlayerPosition) {
  r.field("playerPosition", &PlayerPosition::playerPosition).required();
  r.field("player1", &PlayerPosition::player1);
  r.field("player2", &PlayerPosition::player2);
  r.field("player3", &PlayerPosition::player3);
  r.field("player4", &PlayerPosition::player4);
}
