// SPDX-License-Identifier: MIT
// The game's loudness as a player hears it, rendered offline and measured with the meter as a
// stereo device plays it: the menu, a level's intro and the autopilot's drive sit at one
// loudness, the music under the engine and effects by a steady margin, and no change of state
// jumps out. Each run prints its figures. Set STUNTDRIVE_SOUND_DUMP=DIR to keep the renders as
// WAV files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "level/autopilot.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/offline_audio.h"
#include "platform/audio/sound_meter.h"
#include "platform/audio/wav_file.h"
#include "tests/level/level_fixture.h"

namespace {

using platform::meter::Recording;
namespace meter = platform::meter;

Recording stereo(const std::vector<float>& s) { return {s, 2, platform::Mixer::kRate}; }

void keep(const std::string& name, const std::vector<float>& s) {
  if (const char* dir = std::getenv("STUNTDRIVE_SOUND_DUMP"); dir && *dir)
    std::ofstream(std::string(dir) + "/" + name + ".wav", std::ios::binary)
        << meter::wavBytes(stereo(s));
}

class SoundBalance : public level_testing::LevelScene {
 protected:
  platform::OfflineAudio ears{world(), true};
  double now() const { return static_cast<double>(ears.samples().size()) / platform::Mixer::kRate; }
  double lufs(double from, double to) const {
    return meter::integratedLufs(stereo(ears.stereo()).slice(from, to));
  }

  struct Drive {
    double introLufs, driveLufs, musicLufs, effectsLufs, rise, truePeak, limited;
  };
  // Level `n` from its load to the finish panel, the autopilot driving.
  Drive drive(int n) {
    MainMenuSelection::takeSoundFrom(w.host().audio().volume);  // as the menu's start does
    startLevel(n);
    Autopilot* pilot = Autopilot::attachToPlayer(world());
    EXPECT_NE(pilot, nullptr);
    w.seconds(10.0);  // the intro: the cameras fly round, the lights count down
    const double introEnd = now();
    for (int i = 0; i < 60 * 150 && pilot && !pilot->finished(); ++i) w.frames(1);
    EXPECT_TRUE(pilot && pilot->finished()) << "level " << n;
    const double driveEnd = now();
    w.seconds(3.0);  // through the finish and onto the panel
    keep("level" + std::to_string(n), ears.stereo());
    keep("level" + std::to_string(n) + "-music", ears.music());
    keep("level" + std::to_string(n) + "-effects", ears.effects());
    keep("level" + std::to_string(n) + "-live", ears.live());
    const Recording all = stereo(ears.stereo());
    // A change of state (pulling away, nitro, a slide) heard in the music and the car's
    // voices; the one-shots (beeps, coins, a crash) are meant to stand out.
    std::vector<float> state = ears.music();
    for (std::size_t i = 0; i < state.size(); ++i) state[i] += ears.live()[i];
    const auto stats = ears.mixer().limiterStats();
    Drive d{lufs(1.0, introEnd),
            lufs(introEnd + 1.0, driveEnd),
            meter::integratedLufs(stereo(ears.music()).slice(introEnd + 1.0, driveEnd)),
            meter::integratedLufs(stereo(ears.effects()).slice(introEnd + 1.0, driveEnd)),
            meter::largestRise(meter::momentaryLufs(stereo(state)), 1.0),
            meter::truePeakDb(all),
            stats.frames ? static_cast<double>(stats.over3dB) / stats.frames : 0.0};
    std::printf(
        "level %d: intro %.1f LUFS, drive %.1f LUFS (music %.1f, engine and effects %.1f), "
        "largest rise in 1 s %.1f LU, true peak %.1f dBTP, limiter over 3 dB %.2f %%\n",
        n, d.introLufs, d.driveLufs, d.musicLufs, d.effectsLufs, d.rise, d.truePeak,
        100.0 * d.limited);
    return d;
  }
};

TEST_F(SoundBalance, TheMenuSitsAtTheLoudnessOfPlay) {
  w.start(level_testing::kMenuScene);
  w.seconds(8.0);
  const double menu = lufs(1.0, now());
  std::printf("menu: %.1f LUFS\n", menu);
  EXPECT_NEAR(menu, -16.0, 3.0);
  EXPECT_LE(meter::truePeakDb(stereo(ears.stereo())), -1.0);
}

// A coin, a crash and the save point's chime played over a drive read clearly: louder than the
// drive over the moment they sound, and well above it in their own band. The same drive
// without them (the run is repeatable to the sample) is "the rest".
TEST_F(SoundBalance, EventsStandOutOfTheDrive) {
  auto drive = [&](const char* source) {
    MainMenuSelection::takeSoundFrom(w.host().audio().volume);
    startLevel(2);
    Autopilot::attachToPlayer(world());
    w.seconds(14.0);
    ears.clear();
    if (source) {
      platform::SceneObject* o = player().object().findChild(source);
      EXPECT_NE(o, nullptr) << source;
      if (auto* a = o ? o->getComponent<platform::AudioSource>() : nullptr) a->Play();
    }
    w.seconds(1.0);
    return stereo(ears.stereo());
  };
  const Recording rest = drive(nullptr);
  const struct {
    const char* source;
    double seconds;  // how long it sounds, near enough
    double lo, hi;   // its own band, Hz
  } cases[] = {
      {"CoinSound", 0.3, 900, 1500},
      {"ExplosionSound", 0.6, 25, 120},  // the boom
      {"CheckpointSound", 0.18, 800, 1000},
  };
  for (const auto& c : cases) {
    const Recording with = drive(c.source);
    // Loudness over the moment it sounds (from the frame that started it).
    const double from = 1.0 / 60, to = from + c.seconds;
    const double over =
        meter::loudnessLufs(with.slice(from, to)) - meter::loudnessLufs(rest.slice(from, to));
    const double inBand = meter::bandDb(with.slice(from, to), c.lo, c.hi) -
                          meter::bandDb(rest.slice(from, to), c.lo, c.hi);
    std::printf("%s: +%.1f dB over the drive, +%.1f dB in its band\n", c.source, over, inBand);
    EXPECT_GE(over, 3.0) << c.source;
    EXPECT_GE(inBand, 10.0) << c.source;
  }
}

// Level 2 is a plain drive; level 5 hands out nitro, which the autopilot uses.
class SoundBalanceLevels : public SoundBalance, public testing::WithParamInterface<int> {};

TEST_P(SoundBalanceLevels, ADriveIsEvenAndTheMusicSitsUnderTheCar) {
  const Drive d = drive(GetParam());
  EXPECT_NEAR(d.driveLufs, -16.0, 1.0);
  EXPECT_NEAR(d.introLufs, d.driveLufs, 3.0) << "the intro at the loudness of the drive";
  EXPECT_GE(d.effectsLufs - d.musicLufs, 4.0);
  EXPECT_LE(d.effectsLufs - d.musicLufs, 7.0);
  EXPECT_LE(d.rise, 4.0) << "no change of state jumps out";
  EXPECT_LE(d.truePeak, -1.0);
  EXPECT_LE(d.limited, 0.01) << "the limiter takes over 3 dB off at most 1 % of the time";
}

INSTANTIATE_TEST_SUITE_P(Levels, SoundBalanceLevels, testing::Values(2, 5));

}  // namespace
