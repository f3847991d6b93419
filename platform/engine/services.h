// SPDX-License-Identifier: MIT
// What behaviours reach the platform through: one context, replaced wholesale by tests.
// Each pointer may be null where a service does not exist (a test world without a save file).
#pragma once

namespace platform {

class SaveStore;
class Log;
class Random;
class AppServices;
class AdService;
class AnalyticsService;
class AudioService;
class PhysicsService;
class InputState;
struct RenderStats;
struct DesktopSettings;

struct Services {
  SaveStore* save = nullptr;
  Log* log = nullptr;
  Random* random = nullptr;
  AppServices* app = nullptr;
  AdService* ads = nullptr;
  AnalyticsService* analytics = nullptr;
  AudioService* audio = nullptr;
  PhysicsService* physics = nullptr;
  InputState* input = nullptr;  // keyboard, pointer, gamepad as the window saw them this frame
  RenderStats* renderStats = nullptr;   // the last drawn frame's figures (window runs)
  DesktopSettings* settings = nullptr;  // the desktop player's settings (the settings panel)
};

}  // namespace platform
