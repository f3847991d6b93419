// SPDX-License-Identifier: MIT
// The start-of-app resets happen at every start, not only the first: a run that died mid-level
// must not leave its lives or control layout behind.
#include "frontend/loading_splash1.h"

#include "platform/save/save_store.h"
#include "state/save_keys.h"

void LoadingSplash1::onStart() {
  save().set(keys::control, 1);
  save().set(keys::autoStart, 0);
  save().set(keys::popup, 1);
}

// Repeated every frame until the scene changes; the engine makes one load of it.
void LoadingSplash1::whenFull() { world().requestLoad(world().activeSceneIndex() + 1); }

STUNTDRIVE_REFLECT(LoadingSplash1) { ProgressDisplay::reflectFields(r); }
