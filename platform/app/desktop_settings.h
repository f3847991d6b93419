// SPDX-License-Identifier: MIT
// The desktop player's settings: the sound mix, the controls, the window and the picture. Kept
// in a small text file a person can edit, apart from the save store (the game's own keys stay
// as they are):
//
//   # stuntdrive settings
//   master = 100            # volumes in percent, 0..100
//   music = 80
//   effects = 100
//   fullscreen = no
//   window = 1280x720
//   vsync = yes
//   shadows = low           # the sun's shadows: off, low or high (yes and no still read)
//   touchpads = auto        # the driving pads: on, off, or auto (after a touch, or for the mouse)
//   quality = auto          # the picture's tier: software (a CPU rasteriser), full, or auto
//   render_scale = auto     # the 3-D view's size, percent of the window's (50..100), or auto
//   msaa = auto             # samples per pixel of the 3-D view against jagged edges: 0, 2, 4,
//                           # 8, or auto (4, none on the software tier)
//   key.accelerate = Up, W  # keyboard keys as SDL names them
//   pad.nitro = a           # gamepad buttons as SDL's controller database names them
//
// A line that does not parse makes the whole file rejected, in one line naming the file and the
// line, and the defaults are used; lines left out keep their defaults.
#pragma once

#include <filesystem>
#include <string>

#include "platform/input/bindings.h"
#include "platform/render/shadow_quality.h"

namespace platform {

// When the on-screen driving pads are shown: always, never, or once a finger has touched the
// screen in this run (a desktop without a touch screen shows none).
enum class TouchPads { Auto, On, Off };

// How the picture is drawn: the software tier (a driver that rasterises on the CPU) draws
// without multisampling and, at auto render scale, the 3-D view at no more pixels than
// 1280 x 720 holds; auto takes the tier the driver is detected to be.
enum class RenderTier { Auto, Software, Full, Low };

struct DesktopSettings {
  int master = 100, music = 100, effects = 100;  // percent
  bool fullscreen = false;
  int width = 1280, height = 720;
  bool vsync = true;
  ShadowQuality shadows = ShadowQuality::Low;
  TouchPads touchPads = TouchPads::Auto;
  RenderTier tier = RenderTier::Auto;
  int renderScale = 0;  // percent of the window's width and height, 50..100; 0: auto
  int msaa = -1;        // samples per pixel of the 3-D view: 0 (none), 2, 4 or 8; -1: auto
  Bindings bindings = Bindings::defaults();

  bool operator==(const DesktopSettings&) const = default;

  // The text of the file, and back; false with `why` (the line and what is wrong) for a text
  // that does not parse, leaving `out` at the defaults.
  std::string format() const;
  static bool parse(const std::string& text, DesktopSettings& out, std::string& why);
};

// $XDG_CONFIG_HOME/stuntdrive/settings, else ~/.config/stuntdrive/settings.
std::filesystem::path defaultSettingsFile();

// Reads the file; a missing file is the defaults, silently. A bad one is the defaults with one
// line in `message`.
DesktopSettings loadSettings(const std::filesystem::path& file, std::string& message);
// Writes through a temporary file renamed over the old one, so a crash never leaves half a
// file; false with `message` when it cannot.
bool saveSettings(const std::filesystem::path& file, const DesktopSettings& s,
                  std::string& message);

}  // namespace platform
