// The real window under a virtual X display: the boot splash must be drawn where the scene
// file puts it. Reads back the screenshot the game wrote.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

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

// Runs the game in a virtual display for `seconds` and reads back its last frame.
void shoot(const testing_support::TempDir& d, const std::string& extra, Picture& pic) {
  const std::string shot = (d.path() / "shot.png").string();
  // The GL driver keeps allocations to the end of the process; leak checks are for our own code
  // and run in every other test.
  const std::string cmd =
      "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' " STUNTDRIVE_EXE
      " --data-dir " +
      (d.path() / "data").string() + " " + extra + " --screenshot " + shot + " 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  ASSERT_TRUE(readPng(shot, pic)) << "no readable screenshot at " << shot;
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

// What the sound card is given, caught by SDL's disk driver: a level started straight from the
// command line must sound as one reached through the menu, beeps of the countdown included.
// Level 2's countdown beeps 6 s after the level starts.
TEST(Window, ALevelStartedFromTheCommandLineIsHeardThroughItsCountdown) {
  testing_support::TempDir d;
  const std::string raw = (d.path() / "sound.f32").string();
  const std::string cmd =
      "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw +
      " xvfb-run -a -s '-screen 0 1280x720x24' " STUNTDRIVE_EXE " --data-dir " +
      (d.path() / "data").string() + " --level 2 --seconds 7.5 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  signal_check::Samples s(bytes.size() / sizeof(float));
  std::memcpy(s.data(), bytes.data(), s.size() * sizeof(float));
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

}  // namespace
