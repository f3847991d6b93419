// SPDX-License-Identifier: MIT
// The pose blob: what a round trip keeps, how small a long drive packs, and that every kind of
// damaged blob is refused with a reason.
#include "platform/replay/pose_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "tests/support/test_seed.h"

namespace {

using platform::PoseSample;

// A drive along a winding road at about 90 km/h, climbing and rolling through a loop, its
// wheels spinning and steering: 50 samples a second.
std::vector<PoseSample> drive(int steps, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<float> jitter(0.0f, 0.002f);
  std::vector<PoseSample> out;
  glm::vec3 p(10.0f, 1.0f, -30.0f);
  float heading = 0.0f, spin = 0.0f;
  for (int i = 0; i < steps; ++i) {
    const float t = i / 50.0f;
    heading += 0.01f * std::sin(t * 0.3f);
    const glm::vec3 forward(std::sin(heading), 0.0f, std::cos(heading));
    p += forward * 0.5f + glm::vec3(jitter(gen), 0.01f * std::sin(t) + jitter(gen), jitter(gen));
    // The roll climbs to 149 * 0.042 = 6.258 rad, just short of a full turn (6.283), then drops to
    // 0. The attitude hardly changes there, but the roll's quaternion flips sign, its w going from
    // about -1 to 1.
    const float roll = i > steps / 2 && i < steps / 2 + 150 ? (i - steps / 2) * 0.042f : 0.0f;
    PoseSample s;
    s.position = p;
    s.rotation =
        glm::angleAxis(heading, glm::vec3(0, 1, 0)) * glm::angleAxis(roll, glm::vec3(1, 0, 0));
    s.steerDegrees = 12.0f * std::sin(t * 0.7f);
    // A step covers 0.5 m, so a wheel of 0.36 m radius makes 0.221 of a turn. The count keeps
    // growing, to about 442 turns after 2000 steps.
    spin += 0.5f / (2.0f * 3.14159f * 0.36f);
    s.spinTurns = spin;
    out.push_back(s);
  }
  return out;
}

// Angle in radians between two rotations. abs() is needed because q and -q are the same rotation,
// and min() because rounding can lift the dot product above 1, where acos gives NaN.
float angleBetween(const glm::quat& a, const glm::quat& b) {
  return 2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b)))));
}

TEST(PoseTrack, ARoundTripKeepsEveryStepWithinItsQuantum) {
  const unsigned seed = testing_support::testSeed();
  const std::vector<PoseSample> in = drive(2000, seed);
  std::string why;
  const auto out = platform::decodePoses(platform::encodePoses(in), why);
  ASSERT_TRUE(out) << why;
  ASSERT_EQ(out->size(), in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    EXPECT_LE(glm::length((*out)[i].position - in[i].position), 0.01f) << i;
    EXPECT_LE(angleBetween((*out)[i].rotation, in[i].rotation), 0.001f) << i;
    EXPECT_NEAR((*out)[i].steerDegrees, in[i].steerDegrees, 0.06f) << i;
    const float frac = in[i].spinTurns - std::floor(in[i].spinTurns);
    const float d = std::abs((*out)[i].spinTurns - frac);
    // Only the part within a turn is compared, and around the circle: 0.999 read back as 0.0 gives
    // d = 0.999, but the wheel is off by just 0.001 of a turn.
    EXPECT_LE(std::min(d, 1.0f - d), 1.0f / 256.0f) << i;
  }
}

TEST(PoseTrack, ATwoMinuteDriveStaysUnder64Kilobytes) {
  // 6000 samples in 65536 bytes leave under 11 bytes each, while position and rotation as plain
  // floats would take 28.
  const std::string blob = platform::encodePoses(drive(120 * 50, 7));
  EXPECT_LT(blob.size(), 64u * 1024u);
}

TEST(PoseTrack, DamagedBlobsAreRefusedWithAReason) {
  const std::string good = platform::encodePoses(drive(500, 3));
  std::string why;
  ASSERT_TRUE(platform::decodePoses(good, why)) << why;
  // Rewrites only the step count, held in bytes 4 to 7 with the lowest byte first, and leaves the
  // data as it was: 499 becomes f3 01 00 00.
  auto countSaid = [&](std::uint32_t n) {
    std::string b = good;
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>((n >> (8 * i)) & 0xff);
    return b;
  };
  std::string flipped = good;
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x5a);
  struct Case {
    const char* name;
    std::string blob;
  };
  const Case cases[] = {
      {"empty", ""},
      {"marker only", good.substr(0, 4)},
      {"another marker", "XXXX" + good.substr(4)},
      {"cut in the data", good.substr(0, good.size() - 9)},
      {"cut to the header", good.substr(0, 8)},
      {"a byte changed", flipped},
      {"fewer steps said than held", countSaid(499)},
      {"more steps said than held", countSaid(501)},
      {"no steps", countSaid(0)},
      {"absurd step count", countSaid(0xffffffffu)},
      {"oversized", good + std::string(platform::kMaxPoseBlobBytes, '\0')},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so a reason left by the one before cannot pass for this one's.
    why.clear();
    EXPECT_FALSE(platform::decodePoses(c.blob, why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }
}

TEST(PoseTrack, RandomBytesNeverDecodeOrCrash) {
  const unsigned seed = testing_support::testSeed();
  std::mt19937 gen(seed);
  const std::string good = platform::encodePoses(drive(300, seed));
  for (int round = 0; round < 200; ++round) {
    std::string b = good;
    const int hits = 1 + static_cast<int>(gen() % 8);
    // The first 8 bytes, marker and count, are spared so that the damage lands in the data. A hit
    // may store the value already there, so a successful decode is allowed too.
    for (int h = 0; h < hits; ++h) b[8 + gen() % (b.size() - 8)] = static_cast<char>(gen());
    std::string why;
    const auto out = platform::decodePoses(b, why);
    if (out) {
      EXPECT_EQ(out->size(), 300u) << "round " << round;  // whole, or not at all
    } else {
      EXPECT_FALSE(why.empty()) << "round " << round;
    }
  }
}

}  // namespace
