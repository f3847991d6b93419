// SPDX-License-Identifier: MIT
// The OpenGL 3.3 core renderer of the window: draws a DrawList. Needs a current 3.3 core
// context; nothing of OpenGL shows in this header.
//
// A frame: the sun's shadow map (fitted to what the camera sees near it) and its depth range per
// block (so the mesh shader filters only near shadow edges), the opaque meshes (the road first,
// then one instanced draw per shape, then the instanced scenery in view, one draw per shape near
// and one lighter far off, the ground last), the sky where they left pixels, the
// see-through ones back to front, the particles in one draw per kind, then the UI.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/draw_list.h"
#include "platform/render/renderer.h"
#include "platform/render/shadow_quality.h"

namespace platform::gl {

class Renderer : public platform::Renderer {
 public:
  Renderer();
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Builds the shaders and meshes. False with the message (a shader's log) when the driver
  // refuses one. `samples`: multisampling of the 3-D scene; -1 picks 4 where the driver is
  // hardware and none on a software rasterizer. `software`: 1 or 0 sets the tier whatever the
  // driver, -1 detects it.
  bool init(std::string& error, int samples = -1, int software = -1);
  int samples() const;
  // The textures' anisotropic filtering as last set (1: none): the most the driver has, up to
  // 8, on the full tier; none on the software tier, where it costs seconds a frame.
  float anisotropy() const;
  // Multisampling of the 3-D view from the next frame on (the settings' msaa): 0 none, else the
  // samples per pixel, as many as the driver has at most; -1 gives the choice back to the tier.
  void setSamples(int samples);
  // Whether the driver rasterises in software (llvmpipe and the like): such a driver pays for
  // every pixel on the CPU, so that tier draws without multisampling. `init` detects it.
  bool softwareTier() const;
  // The tier from the next frame on: 1 software, 0 full, -1 the one detected at init. Without
  // samples asked for at init, it also picks the multisampling (none on the software tier).
  void setSoftwareTier(int software);
  // The 3-D view is drawn at this share of the window's size in each direction (0.5 to 1) and
  // stretched to fill it; the UI is drawn at full size on top, so text stays sharp. 0 (the
  // default) is auto: see render_scale.h.
  void setRenderScale(float scale);
  float renderScale() const;
  // The low quality, from the next frame on, for a machine that cannot keep up otherwise: no
  // sun shadows, the 3-D view at 0.7 of its auto size each way while the render scale is
  // auto, the scenery drawn to half its distance and lighter from half as near, and the
  // ground lighter from half as near. Off: as the tier and the settings say.
  void setLowQuality(bool on);
  bool lowQuality() const;
  // Draws the list into the current framebuffer of width × height pixels.
  void draw(const DrawList& list, int width, int height) override;
  // How the sun's shadows are drawn (the settings' shadows), from the next frame on; off
  // leaves everything lit.
  void setShadowQuality(ShadowQuality q) { quality_ = q; }
  // For checks of the shadow's edge finding: every lit point takes the filter's taps, as if no
  // part of the map were known to be clear of edges. The picture must not change.
  void setShadowFilterEverywhere(bool on) { filterEverywhere_ = on; }
  // Makes the text textures of these texts now (a scene load), not inside a frame that shows
  // them; sizes in window pixels.
  void prepareTexts(const std::vector<std::pair<std::string, int>>& texts);
  // The last frame, RGB, top row first.
  void readPixels(int width, int height, std::vector<std::uint8_t>& rgb) const;
  int drawCalls() const { return drawCalls_; }

 private:
  struct State;
  std::unique_ptr<State> s_;
  ShadowQuality quality_ = ShadowQuality::Low;
  bool filterEverywhere_ = false;
  int drawCalls_ = 0;
};

}  // namespace platform::gl
