// SPDX-License-Identifier: MIT
// What a car sounds like, from the state of the CarController on the same object: the engine
// (its speed from the wheels through a Gearbox, louder and brighter with throttle, idling at a
// standstill), a whoosh while nitro is on (the engine's torque raised above what it started
// with), tyre squeal while the tyres slide (the handbrake, hard cornering, a locked-up stop), a
// thump on a hard landing (as strong as the fall was fast) and wind rising with speed. Each is a
// live layer for the mixer, which places it by the car's distance from the listener.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/live_sound.h"
#include "platform/engine/component.h"
#include "platform/vehiclekit/gearbox.h"
#include "platform/vehiclekit/landing_watch.h"

namespace platform {

class CarController;
class EngineVoice;
class WhooshVoice;
class SquealVoice;
class WindVoice;
class ThumpVoice;

// The gearbox's settings are the component's own scene fields.
class EngineSound : public Component, public LiveSound, public GearboxSettings {
 public:
  float volume = 1.0f;
  float windTopSpeed = 160.0f;  // km/h at which the wind is at its loudest
  float hardLanding = 3.0f;     // m/s of fall below which a landing makes no thump
  int character = 1;            // whose engine voice: the car's number (synth::engineCharacter)

  EngineSound();
  ~EngineSound() override;

  // What the sound is following now (tests read these); kept only while the world is heard.
  int gear() const { return gearbox_.gear; }
  float rpm() const { return gearbox_.rpm; }
  bool nitroOn() const { return nitro_; }
  float boost() const { return boost_; }  // the nitro's rush as heard, 0..1
  float skid() const { return skid_; }
  float lastLanding() const { return landing_; }  // strength of the last thump, 0..1

  // The drive is over (a level's end panel): the engine drops to idle and the tyres, wind and
  // nitro fall quiet, on unscaled time, since a panel may stop the game's clock. Cleared when
  // the car is put back on the road.
  void setSettled(bool settled) { settled_ = settled; }
  bool settled() const { return settled_; }

  void liveLayers(std::vector<LiveLayer>& out) override;

 protected:
  void onStart() override;
  void onFixedStep() override;  // watches for landings
  void onUpdate() override;

 private:
  CarController* car() const;
  void settle(float dt);
  void publish();  // the values the voices read

  Gearbox gearbox_;
  float baseTorque_ = 0.0f;
  bool nitro_ = false;
  float boost_ = 0.0f;  // the nitro's rush, 0..1, swelling in and dying away
  bool settled_ = false;
  float load_ = 0.0f, skid_ = 0.0f, wind_ = 0.0f;
  LandingWatch watch_;
  float landing_ = 0.0f, thumpLeft_ = 0.0f;
  std::shared_ptr<EngineVoice> engine_;
  std::shared_ptr<WhooshVoice> whoosh_;
  std::shared_ptr<SquealVoice> squeal_;
  std::shared_ptr<WindVoice> windVoice_;
  std::shared_ptr<ThumpVoice> thump_;
};

}  // namespace platform
