// The car heard as a player hears it: the proving ground's car driven by script, the mixer's
// output rendered offline and measured. Set STUNTDRIVE_SOUND_DUMP=DIR to keep each recording
// as DIR/TEST.f32 (mono float at 44.1 kHz: `sox -t f32 -r 44100 -c 1 FILE out.wav`).
#include "platform/vehiclekit/engine_sound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/audio/offline_audio.h"
#include "tests/platform/vehiclekit/proving_ground.h"
#include "tests/support/signal.h"

namespace {

using namespace signal_check;

struct Listening : kittest::ProvingGround {
  platform::OfflineAudio ears{w.world()};
  platform::EngineSound* sound = car->getComponent<platform::EngineSound>();

  ~Listening() {
    const char* dir = std::getenv("STUNTDRIVE_SOUND_DUMP");
    if (!dir || !*dir) return;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    std::ofstream(std::string(dir) + "/" + name + ".f32", std::ios::binary)
        .write(reinterpret_cast<const char*>(ears.samples().data()),
               static_cast<std::streamsize>(ears.samples().size() * sizeof(float)));
  }
  double now() const { return static_cast<double>(ears.samples().size()) / kRate; }
  Samples heard(double from, double to) const { return slice(ears.samples(), from, to); }
};

TEST(EngineSound, EveryCarOfTheProvingGroundHasOne) {
  Listening g;
  ASSERT_NE(g.sound, nullptr);
}

TEST(EngineSound, TheEnginesNoteRisesWithSpeedAndDropsAtAnUpshift) {
  Listening g;
  g.w.seconds(1);
  const double idleAt = g.now();
  const float idle = pitch(g.heard(idleAt - 0.3, idleAt), 30, 500);
  g.controller->setKeyboardInput(1, 0, 0);
  double shiftAt = 0.0;
  float rpmBefore = 0.0f;
  for (int f = 0; f < 60 * 6 && !shiftAt; ++f) {
    const float rpm = g.sound->rpm();
    g.w.frames(1);
    if (g.sound->gear() == 1) shiftAt = g.now(), rpmBefore = rpm;
  }
  ASSERT_GT(shiftAt, 0.0) << "no upshift in six seconds of full throttle";
  g.w.seconds(1.5);
  auto note = [&](double from) { return pitch(g.heard(from, from + 0.1), 30, 500); };
  const float early = note(shiftAt - 0.9);
  const float top = note(shiftAt - 0.12);
  const float after = note(shiftAt + 0.2);
  const float later = note(shiftAt + 1.2);
  // Six cylinders fire three times a revolution: the note is rpm / 20.
  EXPECT_NEAR(idle, 900.0f / 20.0f, 5.0f);
  EXPECT_NEAR(top, rpmBefore / 20.0f, 0.1f * rpmBefore / 20.0f);
  EXPECT_GT(top, 1.3f * early) << "rises with speed in first gear";
  EXPECT_LT(after, 0.8f * top) << "drops as second gear goes in";
  EXPECT_GT(later, 1.1f * after) << "and rises again";
}

TEST(EngineSound, FullThrottleIsLouderThanIdle) {
  Listening g;
  g.w.seconds(1.5);
  const float idle = rms(g.heard(g.now() - 0.5, g.now()));
  g.controller->setKeyboardInput(1, 0, 0);
  g.w.seconds(1.5);
  const float full = rms(g.heard(g.now() - 0.5, g.now()));
  EXPECT_GT(idle, 0.003f) << "the idle is heard";
  EXPECT_GT(full, 1.6f * idle);
}

TEST(EngineSound, AHandbrakeSkidAddsEnergyAboveOneKilohertz) {
  auto hiss = [](bool handbrake) {
    Listening g;
    g.placeAt({40, 0.72f, 40});
    g.controller->setKeyboardInput(1, 0, 0);
    g.w.seconds(4);
    g.controller->setKeyboardInput(0, 0, handbrake ? 0.6f : 0.0f);
    g.w.host().input().setHeld(platform::Key::Handbrake, handbrake);
    const double from = g.now();
    float skid = 0.0f;
    for (int f = 0; f < 60; ++f) {
      g.w.frames(1);
      skid = std::max(skid, g.sound->skid());
    }
    if (handbrake) {
      EXPECT_GT(skid, 0.5f);
    }
    return rms(highPass(g.heard(from + 0.1, g.now()), 1000));
  };
  const float rolling = hiss(false);
  const float skidding = hiss(true);
  EXPECT_GT(skidding, 2.0f * rolling);
}

TEST(EngineSound, AHardLandingThumpsAsHardAsTheFall) {
  // Dropped flat from a height: the landing's low thud, over the idle's own low end.
  auto thud = [](float height, float* strength) {
    Listening g;
    g.placeAt({40, 0.72f, 40});
    const float base = peak(lowPass(g.heard(g.now() - 0.5, g.now()), 120));
    g.car->transform().setPosition({40, 0.72f + height, 40});
    g.car->getComponent<platform::Rigidbody>()->setVelocity({0, 0, 0});
    g.w.frames(1);
    const double from = g.now();
    g.w.seconds(std::sqrt(2.0 * height / 9.81) + 0.6);
    *strength = g.sound->lastLanding();
    return peak(lowPass(g.heard(from, g.now()), 120)) / base;
  };
  float low = 0, mid = 0, high = 0;
  const float softly = thud(0.3f, &low);
  const float hard = thud(3.0f, &mid);
  const float harder = thud(10.0f, &high);
  EXPECT_EQ(low, 0.0f) << "a bump is no landing";
  EXPECT_LT(softly, 1.5f);
  EXPECT_GT(mid, 0.0f);
  EXPECT_GT(high, mid);
  EXPECT_GT(hard, 2.0f);
  EXPECT_GT(harder, 1.3f * hard);
}

TEST(EngineSound, NitroLaysAWhooshOverTheEngine) {
  auto band = [](bool nitro) {
    Listening g;
    g.w.seconds(1);
    // What the game's nitro button does to the car.
    if (nitro) g.controller->engineTorque *= 3.0f;
    g.w.seconds(0.5);
    EXPECT_EQ(g.sound->nitroOn(), nitro);
    return rms(highPass(g.heard(g.now() - 0.3, g.now()), 300));
  };
  EXPECT_GT(band(true), 2.0f * band(false));
}

}  // namespace
