// SPDX-License-Identifier: MIT
// Switches the canvas on its own object.
#include "level/pads_under_panels.h"

#include "platform/engine/reflection.h"
#include "platform/ui/canvas.h"

// Disables the canvas on its own object while a listed panel is active in the hierarchy, and
// enables it again once none is. A canvas already disabled when the panel opens leaves hid_ false
// and stays disabled.
void PadsUnderPanels::onLateUpdate() {
  auto* canvas = object().getComponent<platform::Canvas>();
  if (!canvas) return;
  bool panelUp = false;
  for (const auto& p : panels)
    if (const platform::SceneObject* o = p.get()) panelUp = panelUp || o->activeInHierarchy();
  if (panelUp && canvas->enabled()) {
    canvas->setEnabled(false);
    hid_ = true;
  } else if (!panelUp && hid_) {
    canvas->setEnabled(true);
    hid_ = false;
  }
}

STUNTDRIVE_REFLECT(PadsUnderPanels) { r.field("panels", &PadsUnderPanels::panels); }
