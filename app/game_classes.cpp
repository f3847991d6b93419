// SPDX-License-Identifier: MIT
// The one place the libraries' class lists are called from; each list is in its own folder.
#include "app/game_classes.h"

#include <mutex>

#include "frontend/frontend_classes.h"
#include "hooks/hooks_classes.h"
#include "level/level_classes.h"
#include "platform/audio/audio_classes.h"
#include "platform/physics/physics_classes.h"
#include "platform/render/render_classes.h"
#include "platform/scenery/scenery_classes.h"
#include "platform/track/track_classes.h"
#include "platform/ui/ui_classes.h"
#include "platform/vehiclekit/vehiclekit_classes.h"
#include "props/props_classes.h"
#include "state/state_classes.h"

// Runs the platform libraries' class registrations and then the game's own, in one fixed order and
// once per process, however often it is called.
void registerGameClasses() {
  static std::once_flag once;
  // A thread that calls during the first run waits until the whole list is in; if a registration
  // throws, the flag stays unset and the next call starts the list again.
  std::call_once(once, [] {
    platform::registerUiClasses();
    platform::registerRenderClasses();
    platform::registerAudioClasses();
    platform::registerPhysicsClasses();
    platform::registerTrackClasses();
    platform::registerSceneryClasses();
    platform::registerVehiclekitClasses();
    registerStateClasses();
    registerFrontendClasses();
    registerLevelClasses();
    registerPropsClasses();
    registerHooksClasses();
  });
}
