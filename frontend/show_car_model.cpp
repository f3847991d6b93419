// SPDX-License-Identifier: MIT
// Switches models only when another car is chosen.
#include "frontend/show_car_model.h"

#include "platform/engine/reflection.h"
#include "state/selection.h"

void ShowCarModel::onUpdate() {
  // Before the menu has chosen (a scene loaded on its own), car 1 is the one on show.
  const int n = MainMenuSelection::carNumber >= 1 ? MainMenuSelection::carNumber : 1;
  if (n == shown_) return;
  shown_ = n;
  for (std::size_t i = 0; i < models.size(); ++i)
    if (platform::SceneObject* m = models[i].get()) m->setActive(static_cast<int>(i) + 1 == n);
}

STUNTDRIVE_REFLECT(ShowCarModel) { r.field("models", &ShowCarModel::models); }
