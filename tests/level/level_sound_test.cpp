// SPDX-License-Identifier: MIT
// A level as a player hears it, rendered offline: started as `--level 2` starts it (the sound
// state taken from the listener, as the menu's start would), through the countdown, a drive,
// and the pause panel. Set STUNTDRIVE_SOUND_DUMP=DIR to keep the recording as DIR/level.f32.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "platform/audio/offline_audio.h"
#include "platform/vehiclekit/car_controller.h"
#include "platform/vehiclekit/engine_sound.h"
#include "state/save_keys.h"
#include "tests/level/level_fixture.h"
#include "tests/support/signal.h"

namespace {

using namespace signal_check;

class LevelSound : public level_testing::LevelScene {};

TEST_F(LevelSound, ALevelStartedDirectlySoundsThroughCountdownDrivePauseAndResume) {
  platform::OfflineAudio ears(world());
  MainMenuSelection::takeSoundFrom(w.host().audio().volume);
  startLevel(2);
  auto now = [&] { return static_cast<double>(ears.samples().size()) / kRate; };
  w.seconds(5.5);
  const float music = rms(slice(ears.samples(), 1.0, 5.5));
  EXPECT_GT(music, 0.01f) << "music and the idling engine";
  w.seconds(5.5);  // level 2's countdown beeps at 6, 8 and 10.5 s
  const Samples countdown = highPass(slice(ears.samples(), 5.5, 11.0), 700);
  int beeps = 0;
  for (double t = 0.0; t + 0.1 < 5.5; t += 0.1)
    if (rms(slice(countdown, t, t + 0.1)) >
        2.5f * rms(highPass(slice(ears.samples(), 1, 5.5), 700)))
      ++beeps, t += 0.5;
  EXPECT_EQ(beeps, 3);

  platform::CarController* car = player().object().getComponent<platform::CarController>();
  ASSERT_NE(car, nullptr);
  const double idleFrom = now();
  w.seconds(1);
  const float idle = rms(slice(ears.samples(), idleFrom, now()));
  car->setKeyboardInput(1, 0, 0);
  w.seconds(3);
  const float driving = rms(slice(ears.samples(), now() - 1.0, now()));
  // Pulling away is heard as the engine's note climbing, at about the idle's loudness.
  const auto note = [&](double from) {
    return periodicPitch(lowPass(slice(ears.samples(), from, from + 0.1), 550), 25, 500);
  };
  EXPECT_GT(note(now() - 0.2), 2.0f * note(idleFrom + 0.4)) << "the engine pulls the car away";
  EXPECT_GT(driving, 0.7f * idle);

  gp().Pause();
  w.frames(3);
  const double pausedFrom = now();
  w.frames(30);
  EXPECT_EQ(peak(slice(ears.samples(), pausedFrom, now())), 0.0f) << "silent under the pause panel";
  gp().Resume();
  w.seconds(1);
  EXPECT_GT(rms(slice(ears.samples(), now() - 0.5, now())), 0.5f * driving) << "back after it";

  EXPECT_LE(peak(ears.samples()), std::pow(10.0f, -1.0f / 20.0f));
  if (const char* dir = std::getenv("STUNTDRIVE_SOUND_DUMP"); dir && *dir)
    std::ofstream(std::string(dir) + "/level.f32", std::ios::binary)
        .write(reinterpret_cast<const char*>(ears.samples().data()),
               static_cast<std::streamsize>(ears.samples().size() * sizeof(float)));
}

// At either end panel the engine, driven flat out into the end, falls back to idle within
// 1.5 s and the tyres, wind and nitro go quiet, also when the failed panel stops the clock.
TEST_F(LevelSound, BehindAnEndPanelTheEngineFallsToIdle) {
  const struct {
    const char* end;
    const char* zone;
    std::int32_t livesUsed;  // a third lost life fails the level
  } cases[] = {{"complete", "Finish", 0}, {"failed", "GameOver", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.end);
    platform::OfflineAudio ears(world());
    setKey(keys::autoStart, c.livesUsed);
    startLevel(1);
    w.seconds(11.0);  // past the intro
    auto* controller = player().object().getComponent<platform::CarController>();
    auto* sound = player().object().getComponent<platform::EngineSound>();
    ASSERT_NE(sound, nullptr);
    std::vector<platform::LiveLayer> layers;
    sound->liveLayers(layers);
    const float idleLevel = layers.at(0).level;
    controller->setKeyboardInput(1, 0, 0);
    w.seconds(3.0);
    ASSERT_GT(sound->rpm(), 2.5f * sound->idleRpm) << "driven hard into the end";
    enter(c.zone);
    platform::SceneObject* panel = std::string(c.end) == "failed"
                                       ? gp().levelFailPanel.get()
                                       : gp().Level_CompleteRewardPannal.get();
    ASSERT_NE(panel, nullptr);
    for (int i = 0; i < 60 * 5 && !panel->activeInHierarchy(); ++i) w.frames(1);
    ASSERT_TRUE(panel->activeInHierarchy());
    w.seconds(1.5);
    EXPECT_LE(sound->rpm(), 1.05f * sound->idleRpm);
    layers.clear();
    sound->liveLayers(layers);
    ASSERT_FALSE(layers.empty());
    EXPECT_NEAR(layers[0].level, idleLevel, 0.01f) << "the engine at its idle level";
    for (std::size_t i = 1; i < layers.size(); ++i) EXPECT_LT(layers[i].level, 1e-3f) << i;
  }
}

// Each group of levels has its own music: the first seven, the middle seven, the last six.
TEST_F(LevelSound, EachGroupOfLevelsHasItsOwnMusic) {
  const struct {
    int level;
    const char* clip;
  } cases[] = {{1, "music_level"},    {7, "music_level"},    {8, "music_level_2"},
               {14, "music_level_2"}, {15, "music_level_3"}, {20, "music_level_3"}};
  for (const auto& c : cases) {
    platform::OfflineAudio ears(world());
    MainMenuSelection::takeSoundFrom(w.host().audio().volume);
    startLevel(c.level);
    auto* music = w.at("Music").getComponent<platform::AudioSource>();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->clip, c.clip) << "level " << c.level;
    w.seconds(1.0);
    EXPECT_GT(rms(slice(ears.samples(), 0.5, 1.0)), 0.01f) << "and it plays, level " << c.level;
  }
}

}  // namespace
