// SPDX-License-Identifier: MIT
// What the mixer makes of the game's audio sources and live sounds, rendered offline.
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/offline_audio.h"
#include "platform/audio/sound_meter.h"
#include "platform/engine/world.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_loader.h"
#include "tests/support/signal.h"
#include "tests/support/test_world.h"

using platform::AudioSource;
using platform::Mixer;
using namespace signal_check;

namespace {

// A steady value: its level shows in the output's mean, and any jump in it would be a click.
struct Dc : platform::LiveVoice {
  float value = 1.0f;
  void render(float* out, int frames) override {
    for (int i = 0; i < frames; ++i) out[i] += value;
  }
};

// A component sounding one live layer.
struct Hum : platform::Component, platform::LiveSound {
  std::shared_ptr<Dc> voice = std::make_shared<Dc>();
  float level = 1.0f;
  int priority = 50;
  void liveLayers(std::vector<platform::LiveLayer>& out) override {
    out.push_back({voice, level, priority});
  }
};

struct Rig {
  platform::AudioService listener;
  platform::World world{[this] {
    platform::Services s;
    s.audio = &listener;
    return s;
  }()};
  Mixer mixer;

  AudioSource& source(const char* clip, bool loop = false) {
    auto& s = world.createObject(clip).addComponent<AudioSource>();
    s.clip = clip;
    s.loop = loop;
    return s;
  }
  Hum& hum(float value, float level = 1.0f, int priority = 50) {
    auto& h = world.createObject("hum").addComponent<Hum>();
    h.voice->value = value;
    h.level = level;
    h.priority = priority;
    return h;
  }
  // One game frame, then `seconds` of output.
  Samples listen(double seconds) {
    world.frame(1.0 / 60);
    mixer.frameEnd(world);
    Samples buf(static_cast<std::size_t>(seconds * Mixer::kRate));
    mixer.render(buf.data(), static_cast<int>(buf.size()));
    return buf;
  }
};

TEST(Mixer, APlayIsHeardOnceAndEndsWithItsClip) {
  Rig r;
  AudioSource& beep = r.source("beep");
  EXPECT_EQ(peak(r.listen(0.05)), 0.0f) << "nothing played yet";
  beep.Play();
  EXPECT_GT(peak(r.listen(0.05)), 0.05f);
  r.listen(1.0);  // past the clip's end
  EXPECT_EQ(r.mixer.voices(), 0u);
  EXPECT_EQ(peak(r.listen(0.05)), 0.0f) << "the same play is not heard twice";
}

TEST(Mixer, VolumeAndPauseFollowTheListener) {
  Rig r;
  AudioSource& loop = r.source("water", true);
  loop.Play();
  EXPECT_GT(peak(r.listen(0.1)), 0.02f);
  r.listener.volume = 0.0f;
  r.listen(0.05);  // fading out
  EXPECT_EQ(peak(r.listen(0.1)), 0.0f);
  r.listener.volume = 1.0f;
  r.listener.paused = true;
  r.listen(0.05);
  EXPECT_EQ(peak(r.listen(0.2)), 0.0f) << "silent while the pause flag is set";
  Hum& hum = r.hum(0.2f);
  AudioSource& beep = r.source("beep");
  beep.Play();
  EXPECT_EQ(peak(r.listen(0.2)), 0.0f) << "sounds started while paused wait too";
  r.listener.paused = false;
  const Samples back = r.listen(0.1);
  EXPECT_GT(peak(back), 0.05f) << "the loop comes back";
  EXPECT_GT(peak(highPass(back, 700)), 0.02f) << "and the waiting beep is heard";
  (void)hum;
}

// The player's mix: master over everything, music over the music loops, effects over every
// other sound (a live sound here, the car's engine in the game).
TEST(Mixer, MasterMusicAndEffectsGainsScaleTheirOwnSounds) {
  struct Case {
    float master, music, effects;
  } cases[] = {{1, 1, 1}, {0.5f, 1, 1}, {1, 0, 1}, {1, 1, 0.25f}, {0, 1, 1}};
  for (const Case& c : cases) {
    Rig r;
    Hum& hum = r.hum(0.2f);
    AudioSource& song = r.source("music_menu", true);
    song.Play();
    r.listen(0.5);  // both faded in
    const float humFull = mean(r.listen(0.2));
    r.listener.master = c.master;
    r.listener.music = c.music;
    r.listener.effects = c.effects;
    r.listen(0.5);  // glided to the new gains
    const Samples mixed = r.listen(0.3);
    // The hum is a steady value, so the mix's mean is the hum alone.
    EXPECT_NEAR(mean(mixed), humFull * c.master * c.effects, 0.01f)
        << c.master << " " << c.music << " " << c.effects;
    hum.level = 0.0f;
    r.listen(0.5);
    const float song1 = rms(r.listen(0.3));
    if (c.master * c.music == 0.0f)
      EXPECT_LT(song1, 1e-4f) << c.master << " " << c.music;
    else
      EXPECT_GT(song1, 0.005f) << c.master << " " << c.music;
  }
}

TEST(Mixer, PlaysMadeWithTheSoundOffAreNotHeardWhenItComesBackOn) {
  Rig r;
  r.listener.volume = 0.0f;
  AudioSource& click = r.source("beep");
  for (int i = 0; i < 30; ++i) {
    click.Play();
    r.listen(1.0 / 60);
  }
  r.listen(0.5);
  r.listener.volume = 1.0f;
  EXPECT_EQ(peak(r.listen(0.2)), 0.0f);
  EXPECT_EQ(r.mixer.voices(), 0u);
}

// The sound card's thread makes the clips: the game's frame never stops to make one.
TEST(Mixer, APlayWaitsForItsClipWhileAnotherThreadMakesIt) {
  Rig r;
  r.mixer.makeClipsAside();
  AudioSource& music = r.source("music_level", true);
  AudioSource& water = r.source("water", true);
  music.Play();
  water.Play();
  EXPECT_EQ(peak(r.listen(0.1)), 0.0f);
  EXPECT_EQ(r.mixer.voices(), 0u);
  water.Stop();
  std::thread maker([&] { r.mixer.clips().warm(); });
  maker.join();
  r.listen(0.1);
  EXPECT_EQ(r.mixer.voices(), 1u) << "the music starts once made; the stopped water never does";
  EXPECT_GT(peak(r.listen(0.1)), 0.01f);
}

// The game's frames and the sound card's pulls at once, as in the window (a thread sanitizer
// build checks what they share).
TEST(Mixer, TheGameAndTheSoundCardShareItFromTwoThreads) {
  Rig r;
  AudioSource& beep = r.source("beep");
  r.source("water", true).Play();
  Hum& hum = r.hum(0.1f);
  std::atomic<bool> done{false};
  std::atomic<int> pulls{0};
  float loudest = 0.0f;
  std::thread card([&] {
    Samples buf(256);
    while (!done) {
      r.mixer.render(buf.data(), static_cast<int>(buf.size()));
      loudest = std::max(loudest, peak(buf));
      ++pulls;
    }
  });
  for (int f = 0; f < 300; ++f) {
    // The card pulls at least once between two frames.
    for (const int before = pulls; pulls == before;) std::this_thread::yield();
    if (f % 7 == 0) beep.Play();
    if (f < 150) hum.level = (f % 40) / 40.0f;
    if (f == 150) r.world.destroy(hum.object());  // its voice fades while the card plays it
    r.world.frame(1.0 / 60);
    r.mixer.frameEnd(r.world);
  }
  done = true;
  card.join();
  EXPECT_GT(loudest, 0.05f);
  EXPECT_LE(loudest, std::pow(10.0f, -1.0f / 20.0f));
}

// A restart reloads the level: its music, a new source of the same clip, must not start over.
TEST(Mixer, TheSameMusicFromAReloadedSceneCarriesOn) {
  auto heard = [](bool reload) {
    Rig r;
    r.source("music_level", true).Play();
    r.listen(1.0);
    if (reload) {
      r.world.destroy(*r.world.findRoot("music_level"));
      r.world.frame(1.0 / 60);
      r.source("music_level", true).Play();
    }
    Samples s;
    for (int f = 0; f < 30; ++f) {
      const Samples part = r.listen(1.0 / 60);
      s.insert(s.end(), part.begin(), part.end());
    }
    return s;
  };
  const Samples straight = heard(false), reloaded = heard(true);
  ASSERT_EQ(straight.size(), reloaded.size());
  Samples diff(straight.size());
  for (std::size_t i = 0; i < diff.size(); ++i) diff[i] = straight[i] - reloaded[i];
  EXPECT_GT(rms(straight), 0.01f);
  EXPECT_LT(rms(diff), 0.01f * rms(straight)) << "the loop went on from where it was";
}

TEST(Mixer, ALoopRunsPastItsLengthUntilItsSourceStopsOrGoes) {
  Rig r;
  AudioSource& loop = r.source("water", true);
  loop.Play();
  r.listen(2.5);  // the clip is under two seconds long
  EXPECT_GT(peak(r.listen(0.1)), 0.02f);
  loop.Stop();
  r.listen(0.05);
  EXPECT_EQ(peak(r.listen(0.1)), 0.0f);

  loop.Play();
  r.listen(0.01);
  EXPECT_EQ(r.mixer.voices(), 1u);
  r.world.destroy(loop.object());
  r.listen(0.05);
  EXPECT_EQ(r.mixer.voices(), 0u) << "a loop does not outlive its object";
  EXPECT_EQ(peak(r.listen(0.1)), 0.0f);
}

TEST(Mixer, VoicesFadeInAndOutWithoutAClick) {
  Rig r;
  Hum& hum = r.hum(0.5f);
  Samples s = r.listen(0.1);
  hum.setEnabled(false);
  const Samples end = r.listen(0.1);
  s.insert(s.end(), end.begin(), end.end());
  float step = 0.0f;
  for (std::size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
  EXPECT_GT(peak(s), 0.2f);
  EXPECT_LT(std::abs(s.front()), 0.01f);
  EXPECT_LT(step, 0.01f) << "a jump of a whole level between two samples is a click";
  EXPECT_EQ(end.back(), 0.0f);
}

TEST(Mixer, TheSumStaysBelowMinusOneDbfsWithEveryVoicePlaying) {
  Rig r;
  for (int copy = 0; copy < 3; ++copy)
    for (const std::string& name : platform::clipNames()) {
      AudioSource& s = r.source(name.c_str(), name == "water" || name.rfind("music", 0) == 0);
      s.Play();
    }
  for (int i = 0; i < 6; ++i) r.hum(i % 2 ? 1.0f : -1.0f);
  Samples all;
  for (int f = 0; f < 90; ++f) {
    const Samples s = r.listen(1.0 / 60);
    all.insert(all.end(), s.begin(), s.end());
  }
  EXPECT_GT(peak(all), 0.5f) << "everything at once is loud";
  EXPECT_LE(peak(all), std::pow(10.0f, -1.0f / 20.0f));
}

TEST(Mixer, WhenEveryVoiceIsTakenTheLowestPriorityGivesWay) {
  struct Case {
    const char* name;
    int priority;
    bool heard;
  };
  for (const Case c : {Case{"more important", 90, true}, Case{"less important", 10, false}}) {
    SCOPED_TRACE(c.name);
    Rig r;
    for (std::size_t i = 0; i < Mixer::kMaxVoices; ++i) r.hum(0.01f, 1.0f, 40);
    r.listen(0.1);
    const float full = mean(r.listen(0.05));
    r.hum(0.2f, 1.0f, c.priority);
    r.listen(0.1);
    const float after = mean(r.listen(0.05));
    EXPECT_EQ(r.mixer.voices(), Mixer::kMaxVoices);
    if (c.heard)
      EXPECT_GT(after, full + 0.05f) << "the new voice sounds in place of a humble one";
    else
      EXPECT_NEAR(after, full, 0.001f) << "the new voice waits";
  }
}

TEST(Mixer, MusicMakesALittleRoomForALongCueAndNoneForAShortOne) {
  // The same music, once alone and once under cues, measured on the music's own bus.
  auto music = [](const char* cue, int every) {
    Rig r;
    r.source("music_level", true).Play();
    AudioSource& c = r.source(cue);
    Samples all;
    const int n = Mixer::kRate / 60;
    std::vector<float> mix(2 * n), stem(2 * n);
    for (int f = 0; f < 120; ++f) {
      if (every && f % every == 0) c.Play();
      r.world.frame(1.0 / 60);
      r.mixer.frameEnd(r.world);
      r.mixer.renderStereo(mix.data(), n, stem.data());
      if (f >= 20 && f < 80) all.insert(all.end(), stem.begin(), stem.end());
    }
    return rms(all);
  };
  const float alone = music("beep", 0);
  EXPECT_GT(alone, 0.005f);
  const struct {
    const char* cue;
    int every;  // frames between plays
    float lowest, highest;
  } cases[] = {
      {"beep", 9, 0.99f, 1.01f},     // the countdown: a beep of 0.18 s leaves the music be
      {"engine", 200, 0.62f, 0.8f},  // the finish's 1.6 s roar: music down 2 to 4 dB
  };
  for (const auto& c : cases) {
    const float ratio = music(c.cue, c.every) / alone;
    EXPECT_GE(ratio, c.lowest) << c.cue;
    EXPECT_LE(ratio, c.highest) << c.cue;
  }
}

TEST(Mixer, ASoundInTheWorldFadesWithDistanceFromTheCamera) {
  auto level = [](float metres, bool spatial) {
    Rig r;
    r.world.createObject("Eye").addComponent<platform::Camera>();
    AudioSource& s = r.source("water", true);
    s.spatial = spatial;
    s.transform().setPosition({0, 0, metres});
    s.Play();
    r.listen(0.1);
    return rms(r.listen(0.3));
  };
  EXPECT_LT(level(80, true), 0.2f * level(5, true));
  EXPECT_NEAR(level(80, false), level(5, false), 1e-6f) << "a screen sound has no place";
}

// Left and right channels of interleaved stereo frames.
Samples channel(const std::vector<float>& stereo, int which) {
  Samples out(stereo.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = stereo[2 * i + which];
  return out;
}

std::vector<float> listenStereo(Rig& r, double seconds) {
  r.world.frame(1.0 / 60);
  r.mixer.frameEnd(r.world);
  std::vector<float> buf(2 * static_cast<std::size_t>(seconds * Mixer::kRate));
  r.mixer.renderStereo(buf.data(), static_cast<int>(buf.size() / 2));
  return buf;
}

TEST(Mixer, ASoundInTheWorldIsPannedToItsSideAndTheCarsOwnStayCentred) {
  const struct {
    const char* where;
    glm::vec3 at;   // the camera looks along +z, its right is +x
    float leftDb;   // how much louder the left channel is, at least (negative: the right)
    float rightDb;  // ...and at most
  } cases[] = {
      {"to the right", {20, 0, 0}, -40, -6},
      {"to the left", {-20, 0, 0}, 6, 40},
      {"ahead", {0, 0, 20}, -0.01f, 0.01f},
      {"right and ahead", {10, 0, 20}, -6, -1},
  };
  for (const auto& c : cases) {
    Rig r;
    r.world.createObject("Eye").addComponent<platform::Camera>();
    AudioSource& s = r.source("water", true);
    s.spatial = true;
    s.transform().setPosition(c.at);
    s.Play();
    listenStereo(r, 0.3);
    const std::vector<float> heard = listenStereo(r, 0.3);
    const float db = 20 * std::log10(rms(channel(heard, 0)) / rms(channel(heard, 1)));
    EXPECT_GE(db, c.leftDb) << c.where;
    EXPECT_LE(db, c.rightDb) << c.where;
  }
  Rig r;
  r.world.createObject("Eye").addComponent<platform::Camera>();
  r.hum(0.3f).transform().setPosition({15, 0, 0});  // a live sound (the car) off to one side
  listenStereo(r, 0.1);
  const std::vector<float> heard = listenStereo(r, 0.1);
  EXPECT_GT(rms(channel(heard, 0)), 0.1f);
  EXPECT_EQ(channel(heard, 0), channel(heard, 1)) << "the car's own voices are centred";
}

TEST(Mixer, FarSoundsAreDullerAndPassingOnesBend) {
  // The water's hiss at 4-8 kHz over its body at 300-600 Hz (dB), near and far.
  auto bright = [](float metres) {
    Rig r;
    r.world.createObject("Eye").addComponent<platform::Camera>();
    AudioSource& s = r.source("water", true);
    s.spatial = true;
    s.transform().setPosition({0, 0, metres});
    s.Play();
    listenStereo(r, 0.3);
    const platform::meter::Recording m{listenStereo(r, 0.5), 2, Mixer::kRate};
    return platform::meter::bandDb(m, 4000, 8000) - platform::meter::bandDb(m, 300, 600);
  };
  EXPECT_LT(bright(80), bright(4) - 10.0);
  EXPECT_LT(bright(30), bright(4) - 4.0);
  // A beep on something coming at the listener at 40 m/s, and going away as fast.
  auto note = [](float speed) {
    Rig r;
    r.world.createObject("Eye").addComponent<platform::Camera>();
    AudioSource& s = r.source("beep");
    s.spatial = true;
    s.transform().setPosition({0, 0, 30});
    Samples heard;
    for (int f = 0; f < 12; ++f) {
      s.transform().setPosition({0, 0, 30 - speed * f / 60.0f});
      if (f == 4) s.Play();
      const Samples part = r.listen(1.0 / 60);
      if (f > 5) heard.insert(heard.end(), part.begin(), part.end());
    }
    return pitch(heard, 500, 1500);
  };
  const float still = note(0), coming = note(40), going = note(-40);
  EXPECT_NEAR(still, 880.0f, 15.0f);
  EXPECT_GT(coming, still * 1.03f);
  EXPECT_LT(going, still * 0.97f);
  EXPECT_LT(coming, still * 1.1f) << "gentle: never more than a semitone and a bit";
}

// Menu to level: the menu's music gives way to the level's over the cross-fade, not at a cut.
// Each stretch of the switch is fitted as a share of the level's music alone plus a share of
// the menu's music left playing.
TEST(Mixer, OneMusicCrossFadesIntoTheNext) {
  auto run = [](bool menu, bool level) {
    Rig r;
    AudioSource* m = menu ? &r.source("music_menu", true) : nullptr;
    if (m) m->Play();
    r.listen(1.0);
    if (m && level) r.world.destroy(m->object());  // the menu scene goes
    if (level) r.source("music_level", true).Play();
    Samples s;
    for (int f = 0; f < 150; ++f) {
      const Samples part = r.listen(1.0 / 60);
      s.insert(s.end(), part.begin(), part.end());
    }
    return s;
  };
  const Samples both = run(true, true), levelAlone = run(false, true), menuOn = run(true, false);
  std::vector<std::pair<double, double>> shares;  // level's, menu's; per 0.25 s
  for (double t = 0.0; t + 0.25 <= 2.5; t += 0.25) {
    const Samples y = slice(both, t, t + 0.25), a = slice(levelAlone, t, t + 0.25),
                  b = slice(menuOn, t, t + 0.25);
    double aa = 0, bb = 0, ab = 0, ya = 0, yb = 0;
    for (std::size_t i = 0; i < y.size(); ++i)
      aa += a[i] * a[i], bb += b[i] * b[i], ab += a[i] * b[i], ya += y[i] * a[i], yb += y[i] * b[i];
    const double det = aa * bb - ab * ab;
    shares.push_back({(ya * bb - yb * ab) / det, (yb * aa - ya * ab) / det});
  }
  EXPECT_GT(shares[0].second, 0.7) << "the menu's music is still there as the level starts";
  EXPECT_LT(shares[0].first, 0.3) << "and the level's is only coming in";
  EXPECT_GT(shares[3].first, 0.3) << "both at once, a second in";
  EXPECT_GT(shares[3].second, 0.15);
  EXPECT_GT(shares.back().first, 0.95) << "the level's music has taken over by 2.5 s";
  EXPECT_LT(shares.back().second, 0.05);
}

TEST(Mixer, EachBusHasItsOwnGain) {
  auto level = [](Mixer::Bus bus, float gain) {
    Rig r;
    r.mixer.setGain(bus, gain);
    r.source("music_menu", true).Play();
    r.hum(0.2f);
    r.listen(0.2);
    const int n = Mixer::kRate / 4;
    std::vector<float> mix(2 * n), music(2 * n), effects(2 * n);
    r.world.frame(1.0 / 60);
    r.mixer.frameEnd(r.world);
    r.mixer.renderStereo(mix.data(), n, music.data(), effects.data());
    return std::array<float, 3>{rms(mix), rms(music), rms(effects)};
  };
  const auto full = level(Mixer::Bus::Master, 1.0f);
  const auto half = level(Mixer::Bus::Master, 0.5f);
  EXPECT_NEAR(half[0], 0.5f * full[0], 0.02f * full[0]);
  const auto noMusic = level(Mixer::Bus::Music, 0.0f);
  EXPECT_EQ(noMusic[1], 0.0f);
  EXPECT_NEAR(noMusic[2], full[2], 1e-6f);
  const auto noEffects = level(Mixer::Bus::Effects, 0.0f);
  EXPECT_EQ(noEffects[2], 0.0f);
  EXPECT_NEAR(noEffects[1], full[1], 1e-6f);
}

TEST(Mixer, ASceneNamingAClipNoOneMakesDoesNotLoad) {
  testing_support::TempDir d;
  std::ofstream(d.path() / "s.json") << R"({"objects": [{"name": "Car", "children": [
      {"name": "Horn", "components": [{"type": "AudioSource", "clip": "horn"}]}]}]})";
  platform::World world;
  platform::SceneLibrary lib(d.path(), {"s.json"});
  platform::SceneBuild build;
  std::vector<std::string> errors;
  EXPECT_FALSE(lib.build(world, 0, build, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("s.json: Car/Horn: AudioSource.clip: no clip \"horn\""),
            std::string::npos)
      << errors[0];
}

}  // namespace

// Components shape their sound only while the world is heard, so attaching and detaching a
// mixer must be seen whichever way it joins.
TEST(Mixer, TheWorldIsHeardExactlyWhileOneIsAttached) {
  Rig r;
  EXPECT_FALSE(r.world.heard()) << "no mixer yet";
  r.world.addSystem(&r.mixer);
  EXPECT_TRUE(r.world.heard());
  {
    platform::OfflineAudio ears(r.world);
    r.world.removeSystem(&r.mixer);
    EXPECT_TRUE(r.world.heard()) << "the offline one still plays";
  }
  EXPECT_FALSE(r.world.heard()) << "both gone";
  r.world.removeSystem(&r.mixer);  // not attached: nothing to forget
  r.world.addSystem(&r.mixer);
  EXPECT_TRUE(r.world.heard()) << "a removal of what was not there counted";
}
