// SPDX-License-Identifier: MIT
// The desktop window: takes the system's events for its input backend, draws the running scene
// (its draw list, through the OpenGL 3.3 renderer), and can save what it drew.
// Everything SDL and OpenGL stays behind this header.
#pragma once

#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace platform {

class GameHost;
class World;
class InputBackend;
class RenderSystem;
struct DesktopSettings;

struct WindowOptions {
  std::string title = "Stunt Drive";
  int width = 1280;
  int height = 720;
  bool vsync = true;
};

class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // False with the reason when no window can be made (no display, no OpenGL 3.3, a shader the
  // driver refuses).
  bool open(const WindowOptions& options, std::string& error);
  // After a failed open: true when there is a display but its OpenGL cannot run the game, so
  // the game must stop rather than fall back to the headless demo.
  bool openFailedForGood() const { return fatal_; }
  // Takes the system's events (the input backend turns them into input at the frame's start)
  // and mirrors the game's cursor and screen-sleep wishes; false once the window was closed.
  bool pollEvents(GameHost& host);
  // The window's devices, for the input system; `readDevices` off for scripted runs.
  InputBackend& input();
  void setReadDevices(bool on);
  // A press on the ad cards drawn above the canvases (window pixels); true when they took it.
  bool pressOverlay(World& world, glm::vec2 pixel);
  // Whether the driver syncs swaps to the display, and the display's refresh rate (Hz).
  bool vsyncInEffect() const;
  int refreshRate() const;
  // The world's render step through this window's renderer (WindowDrawing attaches it).
  RenderSystem& drawing();
  // Draws the world's frame now, as its render step does (a screenshot draws it again).
  void render(World& world);
  void present();
  // Puts the window, the controls and the picture as the settings say (fullscreen, size, vsync,
  // shadows, key and pad bindings); cheap when nothing changed, so the loop calls it every frame.
  void apply(const DesktopSettings& settings);
  // Whether the window is fullscreen (F11 may have changed it) and, with `size`, its size in
  // screen units while it is not: what the settings remember for the next start.
  void remember(DesktopSettings& settings, bool size) const;
  // The last drawn frame as a PNG file.
  bool saveScreenshot(const std::filesystem::path& file, std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool fatal_ = false;
};

}  // namespace platform
