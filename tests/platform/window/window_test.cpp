// SPDX-License-Identifier: MIT
// The real window under a virtual X display, read back from the screenshots the game writes:
// the boot splash where the scene file puts it, the mirror of OpenGL's handedness, sun light
// and shadow, the nitro flame, a scrolling texture, every scene's picture, a replay, and what
// happens when the driver has no OpenGL 3.3.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/sound_meter.h"
#include "platform/audio/wav_file.h"
#include "tests/support/signal.h"
#include "tests/support/test_world.h"

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  std::array<int, 3> at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

std::uint32_t be32(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         p[3];
}

// Reads the PNGs the game writes: 8-bit RGB, filter 0 on every row.
bool readPng(const std::string& file, Picture& pic) {
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
  if (b.size() < 33) return false;
  std::vector<unsigned char> packed;
  for (std::size_t p = 8; p + 12 <= b.size();) {
    const std::uint32_t len = be32(&b[p]);
    const std::string type(b.begin() + static_cast<long>(p) + 4,
                           b.begin() + static_cast<long>(p) + 8);
    const unsigned char* data = &b[p + 8];
    if (type == "IHDR") {
      pic.w = static_cast<int>(be32(data));
      pic.h = static_cast<int>(be32(data + 4));
    } else if (type == "IDAT") {
      packed.insert(packed.end(), data, data + len);
    }
    p += 12 + len;
  }
  std::vector<unsigned char> raw(static_cast<std::size_t>(pic.w * 3 + 1) * pic.h);
  uLongf n = raw.size();
  if (uncompress(raw.data(), &n, packed.data(), static_cast<uLong>(packed.size())) != Z_OK)
    return false;
  for (int y = 0; y < pic.h; ++y) {
    const auto row = raw.begin() + static_cast<long>(y) * (pic.w * 3 + 1);
    if (*row != 0) return false;
    pic.rgb.insert(pic.rgb.end(), row + 1, row + 1 + pic.w * 3);
  }
  return true;
}

// Runs the game in a virtual display for `seconds` and reads back its last frame. `env` goes
// before the command (variables for the game). Its settings file is the test folder's own.
void shoot(const testing_support::TempDir& d, const std::string& extra, Picture& pic,
           const std::string& env = "", const std::string& name = "shot.png") {
  const std::string shot = (d.path() / name).string();
  // The GL driver keeps allocations to the end of the process; leak checks are for our own code
  // and run in every other test.
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" +
                          (d.path() / "config").string() + " " + env +
                          " xvfb-run -a -s '-screen 0 1280x720x24' " STUNTDRIVE_EXE " --data-dir " +
                          (d.path() / "data").string() + " " + extra + " --screenshot " + shot +
                          " 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  ASSERT_TRUE(readPng(shot, pic)) << "no readable screenshot at " << shot;
}

// A scene file in the test's folder; returns the --scene argument for it.
std::string scene(const testing_support::TempDir& d, const std::string& name,
                  const std::string& json) {
  std::ofstream(d.path() / name) << json;
  return "--scene " + (d.path() / name).string();
}

int luma(std::array<int, 3> c) { return (c[0] * 3 + c[1] * 6 + c[2]) / 10; }

// Mean luma of a square of pixels around (x, y).
double meanLuma(const Picture& p, int x, int y, int r = 6) {
  double sum = 0;
  int n = 0;
  for (int j = y - r; j <= y + r; ++j)
    for (int i = x - r; i <= x + r; ++i, ++n) sum += luma(p.at(i, j));
  return sum / n;
}

TEST(Window, DrawsTheBootSplashUnderAVirtualDisplay) {
  testing_support::TempDir d;
  Picture pic;
  shoot(d, "--seconds 1.5", pic);
  if (HasFatalFailure()) return;
  ASSERT_EQ(pic.w, 1280);
  ASSERT_EQ(pic.h, 720);
  // Background (#10141c), the filled part of the bar (#ffb000) left of centre at 30 % height,
  // and the bar's unfilled back (#2a303c) at its right end, about halfway through the splash.
  auto near = [](std::array<int, 3> got, std::array<int, 3> want) {
    for (int i = 0; i < 3; ++i)
      if (std::abs(got[i] - want[i]) > 12) return false;
    return true;
  };
  EXPECT_TRUE(near(pic.at(40, 40), {0x10, 0x14, 0x1c}));
  const int barY = 720 - static_cast<int>(0.3 * 720);
  EXPECT_TRUE(near(pic.at(340, barY), {0xff, 0xb0, 0x00}));
  EXPECT_TRUE(near(pic.at(950, barY), {0x2a, 0x30, 0x3c}));
}

// A red box to the camera's right (+X) must show on the right of the picture: the window's
// mirror of OpenGL's handedness is easy to lose.
TEST(Window, ObjectsRightOfTheCameraShowOnTheRight) {
  testing_support::TempDir d;
  std::ofstream(d.path() / "right.json") << R"({"objects": [
    {"name": "Cam", "position": [0, 1, -8], "components": [{"type": "Camera"}]},
    {"name": "Box", "position": [3, 1, 0], "components": [{"type": "MeshRenderer", "color": "#ff0000ff"}]}]})";
  Picture pic;
  shoot(d, "--seconds 0.3 --scene " + (d.path() / "right.json").string(), pic);
  if (HasFatalFailure()) return;
  int left = 0, right = 0;
  for (int y = 0; y < pic.h; y += 4)
    for (int x = 0; x < pic.w; x += 4) {
      const auto c = pic.at(x, y);
      if (c[0] > 100 && c[1] < 60 && c[2] < 60) ++(x < pic.w / 2 ? left : right);
    }
  EXPECT_GT(right, 100);
  EXPECT_EQ(left, 0);
}

// Seen from a corner, the box's +X face (towards the sun) is drawn on the left and its +Z face
// (away from it) on the right.
TEST(Window, TheSunLitSideOfABoxIsBrighterThanItsShadedSide) {
  testing_support::TempDir d;
  Picture pic;
  shoot(d, "--seconds 0.5 " + scene(d, "box.json", R"({"objects": [
    {"name": "Cam", "position": [6, 2, 6], "rotation": [13.3, -135, 0],
     "components": [{"type": "Camera", "fieldOfView": 50}]},
    {"name": "Box", "components": [{"type": "MeshRenderer", "size": [2, 2, 2], "color": "#b0b0b0ff"}]}]})"),
        pic);
  if (HasFatalFailure()) return;
  const double lit = meanLuma(pic, 640 - 50, 380), shaded = meanLuma(pic, 640 + 50, 380);
  EXPECT_GT(lit, shaded + 40) << "lit " << lit << ", shaded " << shaded;
}

// Straight down on a car-sized box a metre over the road: the sun (high, to the right and
// behind) throws its shadow to the left, onto road the box does not cover.
TEST(Window, TheCarCastsAShadowOnTheRoad) {
  testing_support::TempDir d;
  Picture pic;
  shoot(d, "--seconds 0.5 " + scene(d, "shadow.json", R"({"objects": [
    {"name": "Cam", "position": [0, 12, 0], "rotation": [90, 0, 0],
     "components": [{"type": "Camera", "fieldOfView": 60}]},
    {"name": "Road", "position": [0, -0.5, 0],
     "components": [{"type": "MeshRenderer", "size": [40, 1, 40], "color": "#9a9a9aff"}]},
    {"name": "Car", "position": [0, 1.3, 0],
     "components": [{"type": "MeshRenderer", "size": [2, 0.6, 4], "color": "#c0392bff"}]}]})"),
        pic);
  if (HasFatalFailure()) return;
  // 52 pixels a metre on the road; +X to the right, +Z up the picture.
  const double shadow = meanLuma(pic, 640 - 70, 334), beside = meanLuma(pic, 640 + 70, 334);
  EXPECT_LT(shadow, beside * 0.75) << "shadow " << shadow << ", beside " << beside;
}

// From the side (the car's back to the left): a nitro emitter at the back draws a flame there
// while its object is active, and nothing changes in front of the car.
TEST(Window, TheNitroFlameShowsBehindTheCarOnlyWhileOn) {
  testing_support::TempDir d;
  auto car = [&](bool on) {
    return scene(d, on ? "on.json" : "off.json",
                 std::string(R"({"objects": [
    {"name": "Cam", "position": [8, 0, 0], "rotation": [0, -90, 0], "components": [{"type": "Camera"}]},
    {"name": "Car", "components": [{"type": "MeshRenderer", "size": [2, 1, 4], "color": "#2471a3ff"}],
     "children": [{"name": "NitroEffect", "active": )") +
                     (on ? "true" : "false") + R"(,
      "position": [0, 0, -2.3], "components": [{"type": "ParticleEmitter", "kind": "nitro",
      "rate": 90, "lifetime": 0.3, "size": 0.5, "velocity": [0, 0, -9], "spread": 0.08}]}]}]})");
  };
  Picture on, off;
  shoot(d, "--seconds 0.7 " + car(true), on, "", "on.png");
  shoot(d, "--seconds 0.7 " + car(false), off, "", "off.png");
  if (HasFatalFailure()) return;
  // 78 pixels a metre at the car; the flame runs from z -2.3 to about -5 (x 250..460).
  double behind = 0, ahead = 0;
  for (int x = 280; x <= 440; x += 20) behind += meanLuma(on, x, 360) - meanLuma(off, x, 360);
  for (int x = 880; x <= 1040; x += 20)
    ahead += std::abs(meanLuma(on, x, 360) - meanLuma(off, x, 360));
  EXPECT_GT(behind / 9, 25.0);
  EXPECT_LT(ahead / 9, 2.0);
}

// A road whose texture scrolls (the props' MovingTextures) looks different half a second
// later; a still box beside it does not.
TEST(Window, AScrollingTextureMovesBetweenTwoFrames) {
  testing_support::TempDir d;
  const std::string s = scene(d, "scroll.json", R"({"objects": [
    {"name": "Cam", "position": [0, 10, 0], "rotation": [90, 0, 0], "components": [{"type": "Camera"}]},
    {"name": "Road", "components": [{"type": "MeshRenderer", "shape": "plane", "size": [6, 1, 40],
      "color": "#555555ff", "texture": "asphalt"}, {"type": "MovingTextures", "speed": 0.5}]},
    {"name": "Still", "position": [6, 0, 0], "components": [{"type": "MeshRenderer",
      "shape": "plane", "size": [4, 1, 8], "color": "#888888ff", "texture": "checker"}]}]})");
  Picture early, late;
  shoot(d, "--seconds 0.5 " + s, early, "", "early.png");
  shoot(d, "--seconds 1.0 " + s, late, "", "late.png");
  if (HasFatalFailure()) return;
  auto change = [&](int x0, int x1) {
    double sum = 0;
    int n = 0;
    for (int y = 100; y < 620; y += 3)
      for (int x = x0; x < x1; x += 3, ++n)
        sum += std::abs(luma(early.at(x, y)) - luma(late.at(x, y)));
    return sum / n;
  };
  const double road = change(640 - 100, 640 + 100), still = change(640 + 250, 640 + 400);
  EXPECT_GT(road, 3.0);
  EXPECT_LT(still, 0.5);
}

struct SceneShot {
  const char* name;
  const char* args;
  const char* env;
  double mostShare;  // the largest share of the screen one colour may take
  friend void PrintTo(const SceneShot& s, std::ostream* os) { *os << s.name; }
};

class SceneShots : public testing::TestWithParam<SceneShot> {};

// Each scene's picture is a picture: many colours, none of them most of the screen.
TEST_P(SceneShots, AreNeitherBlankNorOneColour) {
  testing_support::TempDir d;
  Picture pic;
  shoot(d, GetParam().args, pic, GetParam().env);
  if (HasFatalFailure()) return;
  std::map<int, int> counts;  // by colour, 5 bits a channel
  for (int y = 0; y < pic.h; y += 2)
    for (int x = 0; x < pic.w; x += 2) {
      const auto c = pic.at(x, y);
      ++counts[(c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3)];
    }
  int most = 0;
  for (auto& [c, n] : counts) most = std::max(most, n);
  EXPECT_GT(counts.size(), 40u);
  EXPECT_LT(most, pic.w * pic.h / 4 * GetParam().mostShare);
}

INSTANTIATE_TEST_SUITE_P(
    Window, SceneShots,
    testing::Values(
        // The splash is its background but for the title and the bar.
        SceneShot{"boot", "--seconds 1", "", 0.98}, SceneShot{"menu", "--seconds 4", "", 0.6},
        SceneShot{"level", "--level 1 --car 1 --seconds 4", "", 0.6},
        SceneShot{"provingGround",
                  "--scene " STUNTDRIVE_ASSETS "/scenes/proving_ground.json --seconds 2", "", 0.6},
        // The multisampled path (hardware drivers take it by default).
        SceneShot{"provingGroundMultisampled",
                  "--scene " STUNTDRIVE_ASSETS "/scenes/proving_ground.json --seconds 2",
                  "STUNTDRIVE_MSAA=4", 0.6}),
    [](const auto& info) { return std::string(info.param.name); });

// A level mid-drive is a world rather than a grass plane: its scenery, sky and ground give the
// frame at least 20,000 distinct colours (a level without them showed about 7,000).
TEST(Window, AMidLevelFrameShowsAWorldOfColours) {
  testing_support::TempDir d;
  Picture pic;
  shoot(d, "--level 2 --car 1 --autoplay --seconds 16", pic);
  if (HasFatalFailure()) return;
  std::set<int> colours;
  for (int y = 0; y < pic.h; ++y)
    for (int x = 0; x < pic.w; ++x) {
      const auto c = pic.at(x, y);
      colours.insert(c[0] << 16 | c[1] << 8 | c[2]);
    }
  EXPECT_GE(colours.size(), 20000u);
}

// The game run under a virtual display with `env` before it: its error lines (the sound
// library's own chatter left out), then its exit status.
std::vector<std::string> errorLinesAndStatus(const std::string& env) {
  testing_support::TempDir d;
  const std::string out = (d.path() / "out.txt").string();
  const std::string cmd =
      "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" +
      (d.path() / "config").string() + " " + env +
      " xvfb-run -a -s '-screen 0 1280x720x24' sh -c '" STUNTDRIVE_EXE " --data-dir " +
      (d.path() / "data").string() + " --seconds 1 2>" + out + "; echo $? >>" + out + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);)
    if (l.rfind("ALSA", 0) != 0) lines.push_back(l);
  return lines;
}

// The window's size is remembered in the settings file and the next start opens at it; a file
// the game cannot read gives one line and the defaults.
TEST(Window, TheWindowSizeSurvivesARestartAndABadSettingsFileGivesTheDefaults) {
  testing_support::TempDir d;
  Picture first, second, third;
  shoot(d, "--seconds 1 --size 800x450", first);
  EXPECT_EQ(first.w, 800);
  shoot(d, "--seconds 1", second, "", "second.png");
  EXPECT_EQ(second.w, 800) << "the size of the last run";
  EXPECT_EQ(second.h, 450);
  const auto file = d.path() / "config" / "stuntdrive" / "settings";
  {
    std::ofstream bad(file, std::ios::trunc);
    bad << "window = huge\n";
  }
  shoot(d, "--seconds 1", third, "", "third.png");
  EXPECT_EQ(third.w, 1280) << "the default size";
}

// A driver without OpenGL 3.3 core: one line that says what was asked for and what there is,
// and exit status 1.
TEST(Window, WithoutOpenGl33TheGameSaysWhatTheDriverOffersAndExitsOne) {
  const std::vector<std::string> lines = errorLinesAndStatus("MESA_GL_VERSION_OVERRIDE=3.0");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("OpenGL 3.3 core"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("offers OpenGL 3.0"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "1");
}

// A system whose font configuration offers no font: one line saying so and exit status 1, never
// a menu of blank buttons.
TEST(Window, WithNoFontTheGameSaysSoAndExitsOne) {
  testing_support::TempDir d;
  const std::filesystem::path conf = d.path() / "fonts.conf";
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" << d.path().string()
                      << "</cachedir></fontconfig>\n";
  const std::vector<std::string> lines = errorLinesAndStatus("FONTCONFIG_FILE=" + conf.string());
  ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
  EXPECT_NE(lines[0].find("no usable font"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "1");
}

// What the sound card is given, caught by SDL's disk driver: a level started straight from the
// command line must sound as one reached through the menu, beeps of the countdown included.
// Level 2's countdown beeps 6 s after the level starts.
TEST(Window, ALevelStartedFromTheCommandLineIsHeardThroughItsCountdown) {
  testing_support::TempDir d;
  const std::string raw = (d.path() / "sound.f32").string();
  const std::string cmd =
      "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw +
      " XDG_CONFIG_HOME=" + (d.path() / "config").string() +
      " xvfb-run -a -s '-screen 0 1280x720x24' " STUNTDRIVE_EXE " --data-dir " +
      (d.path() / "data").string() + " --level 2 --seconds 7.5 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  // The device is stereo: the two channels' average is what a mono listener hears.
  const platform::meter::ReadResult r = platform::meter::readRawFloat(raw, 44100, 2);
  ASSERT_TRUE(r.ok()) << r.error;
  signal_check::Samples s(r.recording.frames());
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = 0.5f * (r.recording.samples[2 * i] + r.recording.samples[2 * i + 1]);
  ASSERT_GT(s.size(), 5 * 44100u) << "the device ran for the length of the run";
  using namespace signal_check;
  EXPECT_GT(rms(slice(s, 1.0, 5.0)), 0.005f) << "music and the idling engine before it";
  // The beep is the loudest thing above 700 Hz; find it near where it is due.
  double beepAt = 0.0;
  float loudest = 0.0f;
  // (A loaded machine may run the game a little behind the sound card: search to the end.)
  const double end = static_cast<double>(s.size()) / 44100 - 0.05;
  for (double t = 5.0; t < end; t += 0.02)
    if (const float e = rms(highPass(slice(s, t, t + 0.05), 700)); e > loudest)
      loudest = e, beepAt = t;
  EXPECT_GT(loudest, 0.02f);
  EXPECT_NEAR(pitch(highPass(slice(s, beepAt, beepAt + 0.05), 400), 500, 2000), 880.0f, 40.0f);
  EXPECT_LE(peak(s), std::pow(10.0f, -1.0f / 20.0f));
}

// A scripted run in the window opens the sound card as a normal run does, so SDL's disk driver
// records the situation the script sets up: here a level's countdown, measured by the meter.
TEST(Window, AScriptInTheWindowIsHeardThroughTheSoundCard) {
  testing_support::TempDir d;
  const std::string raw = (d.path() / "sound.f32").string();
  std::ofstream(d.path() / "s.scenario") << "wait 6\nexpect scene 2\n";
  const std::string cmd =
      "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw +
      " xvfb-run -a -s '-screen 0 1280x720x24' " STUNTDRIVE_EXE
      // A small window: the sound is what is checked, and software GL's frames are the cost.
      " --window --size 320x240 --level 2 --data-dir " +
      (d.path() / "data").string() + " --script " + (d.path() / "s.scenario").string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  const platform::meter::ReadResult r = platform::meter::readRawFloat(raw, 44100, 2);
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_GT(r.recording.seconds(), 1.0) << "the device ran while the script did";
  EXPECT_GT(platform::meter::integratedLufs(r.recording), -40.0) << "music and the idling engine";
  EXPECT_LE(platform::meter::truePeakDb(r.recording), -1.0);
}

// A scripted run drawn in the window: `screenshot FILE` saves the frame the script reached,
// here the menu after the splash, which is neither blank nor one colour.
TEST(Window, AScriptInTheWindowSavesTheFrameItReached) {
  testing_support::TempDir d;
  const std::string shot = (d.path() / "menu.png").string();
  std::ofstream(d.path() / "s.scenario") << "wait 4\nexpect scene 1\nscreenshot " << shot << "\n";
  const std::string cmd =
      "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' " STUNTDRIVE_EXE
      " --window --data-dir " +
      (d.path() / "data").string() + " --script " + (d.path() / "s.scenario").string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  Picture pic;
  ASSERT_TRUE(readPng(shot, pic));
  ASSERT_EQ(pic.w, 1280);
  std::set<std::array<int, 3>> colours;
  for (int y = 0; y < pic.h; y += 16)
    for (int x = 0; x < pic.w; x += 16) colours.insert(pic.at(x, y));
  EXPECT_GT(colours.size(), 20u);
}

// A replay in the window: the autopilot's run of level 1 played back, drawn on a car the camera
// follows. One second later the car stands metres further on and the picture has moved with it.
TEST(Window, AReplayPlaysTheRecordedRunBackOnACarTheCameraFollows) {
  testing_support::TempDir d;
  const std::string data = (d.path() / "data").string();
  const std::string record = "ASAN_OPTIONS=detect_leaks=0 " STUNTDRIVE_EXE
                             " --headless --autoplay --level 1 --data-dir " +
                             data + " > /dev/null 2>&1";
  const int recorded = std::system(record.c_str());
  ASSERT_TRUE(WIFEXITED(recorded) && WEXITSTATUS(recorded) == 0) << record;
  const std::string early = (d.path() / "early.png").string();
  const std::string late = (d.path() / "late.png").string();
  std::ofstream(d.path() / "s.scenario")
      << "frames 90\nprint pos Ghost/Car\nscreenshot " << early
      << "\nframes 60\nprint pos Ghost/Car\nscreenshot " << late << "\n";
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" +
                          (d.path() / "config").string() +
                          " xvfb-run -a -s '-screen 0 1280x720x24' " STUNTDRIVE_EXE
                          " --replay 1 --window --data-dir " +
                          data + " --script " + (d.path() / "s.scenario").string() + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<std::array<double, 3>> at;
  char line[256];
  while (std::fgets(line, sizeof line, p)) {
    std::array<double, 3> v;
    if (std::sscanf(line, "Ghost/Car = %lf %lf %lf", &v[0], &v[1], &v[2]) == 3) at.push_back(v);
  }
  const int status = pclose(p);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  ASSERT_EQ(at.size(), 2u);
  const double moved = std::hypot(at[1][0] - at[0][0], at[1][1] - at[0][1], at[1][2] - at[0][2]);
  EXPECT_GT(moved, 3.0) << "metres the replayed car drove in a second";
  Picture a, b;
  ASSERT_TRUE(readPng(early, a));
  ASSERT_TRUE(readPng(late, b));
  ASSERT_EQ(a.w, b.w);
  double change = 0;
  int n = 0;
  for (int y = 80; y < a.h; y += 4)
    for (int x = 0; x < a.w; x += 4, ++n) change += std::abs(luma(a.at(x, y)) - luma(b.at(x, y)));
  EXPECT_GT(change / n, 4.0) << "the view moved on with the car";
  // The car itself, drawn solid below the middle of the frame where the camera keeps it: its
  // light paint is brighter than the grey road around it.
  EXPECT_GT(meanLuma(b, 640, 440, 10), meanLuma(b, 640, 640, 10) + 20);
}

}  // namespace
