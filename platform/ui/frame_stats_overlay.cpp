// SPDX-License-Identifier: MIT
// Averages over a short window so the figures can be read while they change.
#include "platform/ui/frame_stats_overlay.h"

#include <cstdio>

#include "platform/engine/reflection.h"
#include "platform/engine/render_stats.h"
#include "platform/engine/world.h"
#include "platform/input/input_state.h"

namespace platform {

// The flag outlives the scene, so a newly loaded panel is brought into line with it here.
void FrameStatsOverlay::onStart() {
  if (SceneObject* p = panel.get()) p->setActive(shown);
}

void FrameStatsOverlay::onUpdate() {
  const InputState* in = world().services().input;
  if (in && in->pressedThisFrame(Key::FrameStats)) {
    shown = !shown;
    if (SceneObject* p = panel.get()) p->setActive(shown);
  }
  // Counted while hidden too, in unscaled time, so a paused game still gets fresh figures.
  windowSeconds_ += world().time().unscaledDeltaTime;
  ++windowFrames_;
  if (windowSeconds_ < 0.5) return;
  // The frame count is at least 1 here. For example, 30 frames in 0.5 s give 16.7 ms, and 1000 /
  // 16.7 gives 60 fps.
  const double ms = 1000.0 * windowSeconds_ / windowFrames_;
  const RenderStats* stats = world().services().renderStats;
  char line[96];
  std::snprintf(line, sizeof line, "%.0f fps   %.1f ms   %u draws", 1000.0 / ms, ms,
                stats ? stats->drawCalls : 0u);
  if (Text* t = label.get()) t->text = line;
  // Both restart together, or the next average would mix two windows.
  windowSeconds_ = 0.0;
  windowFrames_ = 0;
}

STUNTDRIVE_REFLECT(FrameStatsOverlay) {
  r.field("panel", &FrameStatsOverlay::panel).required();
  r.field("label", &FrameStatsOverlay::label).required();
}

}  // namespace platform
