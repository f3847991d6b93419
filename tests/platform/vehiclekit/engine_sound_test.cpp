// SPDX-License-Identifier: MIT
// The car heard as a player hears it: the proving ground's car driven by script, the mixer's
// output rendered offline and measured. Set STUNTDRIVE_SOUND_DUMP=DIR to keep each recording
// as DIR/TEST.f32 (mono float at 44.1 kHz: `sox -t f32 -r 44100 -c 1 FILE out.wav`).
#include "platform/vehiclekit/engine_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/audio/engine_tone.h"
#include "platform/audio/offline_audio.h"
#include "platform/audio/sound_meter.h"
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

double lufs(const Samples& s) { return platform::meter::integratedLufs({s, 1, 44100}); }

// Where the middle of the energy lies, in Hz.
double centroid(const Samples& s) {
  const std::vector<double> p = platform::meter::powerSpectrum({s, 1, 44100});
  double sum = 0.0, moment = 0.0;
  for (std::size_t k = 0; k < p.size(); ++k)
    sum += p[k], moment += p[k] * static_cast<double>(k) * kRate / (2.0 * (p.size() - 1));
  return moment / sum;
}

TEST(EngineSound, EveryCarOfTheProvingGroundHasOne) {
  Listening g;
  ASSERT_NE(g.sound, nullptr);
}

TEST(EngineSound, TheEnginesNoteRisesWithSpeedAndDropsAtAnUpshift) {
  Listening g;
  g.w.seconds(1);
  const double idleAt = g.now();
  const float idle = periodicPitch(lowPass(g.heard(idleAt - 0.3, idleAt), 550), 25, 500);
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
  auto note = [&](double from) {
    return periodicPitch(lowPass(g.heard(from, from + 0.1), 550), 25, 500);
  };
  const float early = note(shiftAt - 0.9);
  const float top = note(shiftAt - 0.12);
  const float after = note(shiftAt + 0.2);
  const float later = note(shiftAt + 1.2);
  // Each cylinder fires once every two revolutions.
  const float perRpm = platform::synth::engineCharacter(g.sound->character).cylinders / 120.0f;
  EXPECT_NEAR(idle, 900.0f * perRpm, 5.0f);
  EXPECT_NEAR(top, rpmBefore * perRpm, 0.1f * rpmBefore * perRpm);
  EXPECT_GT(top, 1.3f * early) << "rises with speed in first gear";
  EXPECT_LT(after, 0.8f * top) << "drops as second gear goes in";
  EXPECT_GT(later, 1.1f * after) << "and rises again";
}

// The note heard against the gearbox's engine speed through a flat-out run with its upshifts,
// every 50 ms: it follows closely enough that a listener hears each gear.
TEST(EngineSound, TheNoteTracksTheGearbox) {
  Listening g;
  const float perRpm = platform::synth::engineCharacter(g.sound->character).cylinders / 120.0f;
  g.sound->windTopSpeed = 1e9f;  // the engine alone: no wind over it
  g.w.seconds(1);
  g.controller->setKeyboardInput(1, 0, 0);
  std::vector<std::pair<double, float>> truth;  // (time, rpm) each frame
  for (int f = 0; f < 60 * 8; ++f) {
    g.w.frames(1);
    truth.push_back({g.now(), g.sound->rpm()});
  }
  std::vector<double> heard, wanted;
  for (std::size_t i = 6; i + 6 < truth.size(); i += 3) {
    const double t = truth[i].first;
    // A window across a gear change holds two notes: it says nothing about tracking.
    const auto [lo, hi] = std::minmax({truth[i - 3].second, truth[i].second, truth[i + 3].second});
    if (hi > 1.03f * lo) continue;
    // A window short against the rpm's change, long enough for the idle's slow firings.
    const float hz = periodicPitch(lowPass(g.heard(t - 0.05, t + 0.05), 550), 25, 500);
    heard.push_back(hz / perRpm);
    wanted.push_back(truth[i].second);
  }
  double mh = 0, mw = 0;
  for (std::size_t i = 0; i < heard.size(); ++i) mh += heard[i], mw += wanted[i];
  mh /= heard.size(), mw /= wanted.size();
  double shw = 0, shh = 0, sww = 0;
  std::vector<double> errors;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    shw += (heard[i] - mh) * (wanted[i] - mw);
    shh += (heard[i] - mh) * (heard[i] - mh);
    sww += (wanted[i] - mw) * (wanted[i] - mw);
    errors.push_back(std::abs(heard[i] - wanted[i]) / wanted[i]);
  }
  std::nth_element(errors.begin(), errors.begin() + errors.size() / 2, errors.end());
  const double r = shw / std::sqrt(shh * sww), median = errors[errors.size() / 2];
  std::printf("rpm heard against the gearbox: r = %.3f, median error %.2f %%\n", r, 100 * median);
  EXPECT_GE(r, 0.95);
  EXPECT_LE(median, 0.02);
  EXPECT_GT(g.sound->gear(), 1) << "the run went through its upshifts";
}

// Pulling away is heard in the engine's timbre and pitch, not as a jump in loudness.
TEST(EngineSound, FullThrottleIsBrighterThanIdleAndAboutAsLoud) {
  Listening g;
  g.w.seconds(1.5);
  const Samples idle = g.heard(g.now() - 0.5, g.now());
  g.controller->setKeyboardInput(1, 0, 0);
  g.w.seconds(1.5);
  const Samples full = g.heard(g.now() - 0.5, g.now());
  EXPECT_GT(rms(idle), 0.01f) << "the idle is heard";
  EXPECT_GT(centroid(full), 1.3 * centroid(idle));
  EXPECT_NEAR(lufs(full), lufs(idle), 5.0);
}

// A slide squeals in a narrow band between 0.8 and 1.5 kHz, beside the engine, not over it.
TEST(EngineSound, AHandbrakeSkidSquealsInItsBand) {
  auto heard = [](bool handbrake) {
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
    return g.heard(from + 0.3, g.now());
  };
  const Samples rolling = heard(false), skidding = heard(true);
  const auto rec = [](const Samples& s) { return platform::meter::Recording{s, 1, 44100}; };
  const double inBand = platform::meter::bandDb(rec(skidding), 800, 1500) -
                        platform::meter::bandDb(rec(rolling), 800, 1500);
  const double above = platform::meter::bandDb(rec(skidding), 2500, 8000) -
                       platform::meter::bandDb(rec(rolling), 2500, 8000);
  std::printf("squeal: +%.1f dB at 0.8-1.5 kHz, +%.1f dB at 2.5-8 kHz, +%.1f LU\n", inBand, above,
              lufs(skidding) - lufs(rolling));
  EXPECT_GT(inBand, 4.0) << "heard in its band";
  EXPECT_LT(above, 3.0) << "no shrill whistle above it";
  EXPECT_LE(lufs(skidding) - lufs(rolling), 3.0);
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

// Nitro swells in over a fifth of a second, dies away over half a second, and lifts the
// loudness by no more than 3 LU while it is heard.
TEST(EngineSound, NitroSwellsInAndDiesAwayWithoutJumpingOut) {
  auto run = [](bool nitro, double* attack, double* release) {
    Listening g;
    g.placeAt({40, 0.72f, 40});
    g.controller->setKeyboardInput(1, 0, 0);
    g.w.seconds(2);
    const float torque = g.controller->engineTorque;
    const double on = g.now();
    // What the game's nitro button does to the car.
    if (nitro) g.controller->engineTorque = 3.0f * torque;
    for (int f = 0; f < 90; ++f) {
      g.w.frames(1);
      if (attack && *attack < 0 && g.sound->boost() >= 0.9f) *attack = g.now() - on;
    }
    const Samples with = g.heard(on + 0.5, g.now());
    g.controller->engineTorque = torque;
    const double off = g.now();
    for (int f = 0; f < 90; ++f) {
      g.w.frames(1);
      if (release && *release < 0 && g.sound->boost() <= 0.1f) *release = g.now() - off;
    }
    return lufs(with);
  };
  double attack = -1, release = -1;
  const double boosted = run(true, &attack, &release), plain = run(false, nullptr, nullptr);
  std::printf("nitro: +%.1f LU, in over %.2f s, out over %.2f s\n", boosted - plain, attack,
              release);
  EXPECT_GT(boosted - plain, 0.5) << "heard";
  EXPECT_LE(boosted - plain, 3.0);
  EXPECT_GE(attack, 0.15);
  EXPECT_LE(attack, 0.3);
  EXPECT_GE(release, 0.4);
}

}  // namespace
