// A level as a player hears it, rendered offline: started as `--level 2` starts it (the sound
// state taken from the listener, as the menu's start would), through the countdown, a drive,
// and the pause panel. Set STUNTDRIVE_SOUND_DUMP=DIR to keep the recording as DIR/level.f32.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "platform/audio/offline_audio.h"
#include "platform/vehiclekit/car_controller.h"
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
  EXPECT_GT(driving, 1.3f * idle) << "the engine pulls the car away";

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

}  // namespace
