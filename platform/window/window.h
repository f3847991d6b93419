// The desktop window: reads the player's devices into the input state, draws the running scene
// (3-D meshes through the active camera, then the canvases), and can save what it drew.
// Everything SDL and OpenGL stays behind this header.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class GameHost;
class World;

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
  // Reads the devices into host.input() and the back key, and hands pointer presses to the
  // buttons under them; false once the window was closed.
  bool pollEvents(GameHost& host);
  void render(World& world);
  // Draw calls of the last rendered frame (the frame-time overlay shows them).
  int drawCalls() const;
  void present();
  // The last drawn frame as a PNG file.
  bool saveScreenshot(const std::filesystem::path& file, std::string& error);

 private:
  void deliverPointer(GameHost& host);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool fatal_ = false;
};

}  // namespace platform
