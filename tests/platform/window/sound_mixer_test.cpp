// What the mixer makes of the game's audio sources, without a sound card.
#include "platform/window/sound_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/world.h"

using platform::AudioSource;
using platform::SoundMixer;

namespace {

// Members are initialised in the order they are declared, so `listener` must stay above `world`,
// whose initialiser stores its address in the services. A test changes a source or the listener,
// passes the world to `mixer.update`, and then measures with `level`.
struct Rig {
  platform::AudioService listener;
  platform::World world{[this] {
    platform::Services s;
    s.audio = &listener;
    return s;
  }()};
  SoundMixer mixer;

  AudioSource& source(const char* clip, bool loop = false) {
    auto& s = world.createObject(clip).addComponent<AudioSource>();
    s.clip = clip;
    s.loop = loop;
    return s;
  }
  // Loudness of the next `seconds` of output.
  float level(double seconds) {
    // Each call continues the output where the last one ended, so a test can call this just to
    // skip ahead. The result is the peak, so 0 means that every sample was silent.
    std::vector<float> buf(static_cast<std::size_t>(seconds * SoundMixer::kRate));
    mixer.render(buf.data(), static_cast<int>(buf.size()));
    float peak = 0;
    for (float v : buf) peak = std::max(peak, std::abs(v));
    return peak;
  }
};

TEST(SoundMixer, APlayIsHeardOnceAndEndsWithItsClip) {
  Rig r;
  AudioSource& beep = r.source("beep");
  r.mixer.update(r.world);
  EXPECT_EQ(r.level(0.05), 0.0f) << "nothing played yet";
  beep.Play();
  r.mixer.update(r.world);
  EXPECT_GT(r.level(0.05), 0.05f);
  r.level(1.0);  // past the clip's end
  r.mixer.update(r.world);
  EXPECT_EQ(r.mixer.voices(), 0u);
  // A second update without a new `Play()` in between: the finished play must not start again.
  r.mixer.update(r.world);
  EXPECT_EQ(r.level(0.05), 0.0f) << "the same play is not heard twice";
}

TEST(SoundMixer, VolumeAndPauseFollowTheListener) {
  Rig r;
  AudioSource& loop = r.source("engine", true);
  loop.Play();
  r.mixer.update(r.world);
  const float full = r.level(0.1);
  EXPECT_GT(full, 0.05f);
  r.listener.volume = 0.0f;
  r.mixer.update(r.world);
  EXPECT_EQ(r.level(0.1), 0.0f);
  r.listener.volume = 1.0f;
  r.listener.paused = true;
  r.mixer.update(r.world);
  EXPECT_EQ(r.level(0.1), 0.0f);
  r.listener.paused = false;
  r.mixer.update(r.world);
  EXPECT_GT(r.level(0.1), 0.05f) << "a paused loop comes back";
}

TEST(SoundMixer, ALoopRunsPastItsLengthUntilItsSourceStopsOrGoes) {
  Rig r;
  AudioSource& loop = r.source("engine", true);
  loop.Play();
  r.mixer.update(r.world);
  // Two and a half laps go by, so the next 0.1 s is heard in the third.
  r.level(2.5);  // the clip is one second long
  EXPECT_GT(r.level(0.1), 0.05f);
  loop.Stop();
  r.mixer.update(r.world);
  EXPECT_EQ(r.level(0.1), 0.0f);

  loop.Play();
  r.mixer.update(r.world);
  // Shows there is a voice to lose; without it the zero below would prove nothing.
  EXPECT_EQ(r.mixer.voices(), 1u);
  r.world.destroy(loop.object());
  r.world.frame(1.0 / 60);
  r.mixer.update(r.world);
  EXPECT_EQ(r.mixer.voices(), 0u) << "a loop does not outlive its object";
}

TEST(SoundMixer, EveryClipTheScenesNameExistsAndUnknownNamesFallBack) {
  SoundMixer m;
  for (const char* name : {"click", "beep", "coin", "explosion", "engine", "water"})
    EXPECT_FALSE(m.clip(name).empty()) << name;
  // Compares addresses: the fallback is the stored click itself, not an equal copy.
  EXPECT_EQ(&m.clip("no such clip"), &m.clip("click"));
}

}  // namespace
