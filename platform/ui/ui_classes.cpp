// SPDX-License-Identifier: MIT
// Every class of the widgets, panels and buttons that a scene may name, in one list: a class left
// out is one the scene loader does not know, and says so.
#include "platform/ui/ui_classes.h"

#include "platform/engine/reflection.h"
#include "platform/ui/frame_stats_overlay.h"
#include "platform/ui/icon.h"

namespace platform {

void registerUiClasses() {
  STUNTDRIVE_REGISTER(Button);
  STUNTDRIVE_REGISTER(FocusPanel);
  STUNTDRIVE_REGISTER(FocusPause);
  STUNTDRIVE_REGISTER(FrameStatsOverlay);
  STUNTDRIVE_REGISTER(KeyReadout);
  STUNTDRIVE_REGISTER(KeyShortcut);
  STUNTDRIVE_REGISTER(PanelCard);
  STUNTDRIVE_REGISTER(SettingsMenu);
  STUNTDRIVE_REGISTER(Widget);
  STUNTDRIVE_REGISTER(Canvas);
  STUNTDRIVE_REGISTER(Text);
  STUNTDRIVE_REGISTER(Image);
  STUNTDRIVE_REGISTER(Icon);
  Registry::instance().addStatic("FrameStatsOverlay", "shown", &FrameStatsOverlay::shown);
}

}  // namespace platform
