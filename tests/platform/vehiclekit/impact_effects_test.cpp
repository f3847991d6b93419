// SPDX-License-Identifier: MIT
// Hard moments on the proving ground: landings throw up dust and dip the chase camera, each as
// much as the landing was hard; striking the plate at speed throws sparks where it was struck;
// ordinary driving, braking and a clean jump throw none.
#include "platform/vehiclekit/impact_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/glm.hpp>

#include "platform/vehiclekit/chase_camera.h"
#include "tests/platform/vehiclekit/proving_ground.h"

namespace {

using kittest::ProvingGround;

struct Effects : ProvingGround {
  platform::ImpactEffects& fx() { return *car->getComponent<platform::ImpactEffects>(); }
  platform::ChaseCamera& cam() { return *w.at("MainCamera").getComponent<platform::ChaseCamera>(); }
};

struct Drop {
  float height;  // metres of the car's wheels above the ground
  bool dust;
};

class Landing : public ::testing::TestWithParam<Drop> {};

TEST_P(Landing, ThrowsDustAndDipsTheCameraAsHardAsItLanded) {
  const Drop d = GetParam();
  Effects g;
  g.placeAt({0, 0.72f, 200});
  const int before = g.fx().landings();
  g.car->transform().setPosition({0, 0.72f + d.height, 200});
  float deepest = 0.0f;
  for (int i = 0; i < 60 * 3; ++i) {
    g.w.frames(1);
    deepest = std::max(deepest, g.cam().dip());
  }
  EXPECT_EQ(g.fx().landings() - before, d.dust ? 1 : 0);
  EXPECT_EQ(g.fx().landingDust->emitting, d.dust);
  if (d.dust) {
    EXPECT_GT(deepest, 0.6f * g.cam().landingDip * g.fx().landingShare());
  } else {
    EXPECT_LT(deepest, 0.01f);
  }
  EXPECT_LT(g.cam().dip(), 0.01f) << "the camera springs back";
}

INSTANTIATE_TEST_SUITE_P(Drops, Landing,
                         ::testing::Values(Drop{0.3f, false}, Drop{3.0f, true}, Drop{12.0f, true}));

// Higher drops, harder landings: a bigger cloud and a deeper dip.
TEST(Landing, AHigherDropLandsHarder) {
  float share[2], dip[2];
  const float heights[2] = {2.0f, 10.0f};
  for (int k = 0; k < 2; ++k) {
    Effects g;
    g.placeAt({0, 0.72f, 200});
    g.car->transform().setPosition({0, 0.72f + heights[k], 200});
    dip[k] = 0.0f;
    for (int i = 0; i < 60 * 3; ++i) {
      g.w.frames(1);
      dip[k] = std::max(dip[k], g.cam().dip());
    }
    share[k] = g.fx().landingShare();
  }
  EXPECT_GT(share[1], share[0] + 0.2f);
  EXPECT_GT(dip[1], dip[0] * 1.5f);
}

struct Hit {
  float kmh;  // straight into the plate
  bool sparks;
};

class Strike : public ::testing::TestWithParam<Hit> {};

TEST_P(Strike, SparksOnlyWhenTheCarStrikesHard) {
  const Hit h = GetParam();
  Effects g;
  // Lane x 40: the plate stands across it at z 100.
  g.placeAt({40, 0.72f, 85});
  g.car->getComponent<platform::Rigidbody>()->setVelocity({0, 0, h.kmh / 3.6f});
  g.controller->setKeyboardInput(0.3f, 0, 0);
  g.w.seconds(2.0);
  ASSERT_LT(g.pos().z, 100.0f) << "the plate stopped it";
  EXPECT_EQ(g.fx().hits() > 0, h.sparks);
  EXPECT_EQ(g.fx().sparks->emitting, h.sparks);
  if (h.sparks) {
    const glm::vec3 at = g.fx().sparks->transform().position();
    EXPECT_GT(at.z, g.pos().z + 0.5f) << "the sparks fly where the car struck: in front";
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, Strike,
                         ::testing::Values(Hit{10.0f, false}, Hit{45.0f, true}, Hit{90.0f, true}));

// Full braking from speed, a put-back (the car moved away and stopped at once, as at a save
// point), and the proving ground's jump taken at a sound speed: nothing.
TEST(Strike, BrakingAPutBackAndACleanJumpThrowNoSparks) {
  Effects g;
  g.placeAt({0, 0.72f, 250});
  g.controller->setKeyboardInput(1, 0, 0);
  g.w.seconds(8.0);
  ASSERT_GT(g.controller->speed, 80.0f);
  g.controller->setKeyboardInput(0, 1, 0);
  g.w.seconds(4.0);
  EXPECT_EQ(g.fx().hits(), 0);
  g.controller->setKeyboardInput(1, 0, 0);
  g.w.seconds(5.0);
  ASSERT_GT(g.controller->speed, 60.0f);
  g.car->transform().setPosition({0, 0.72f, 250});
  g.car->getComponent<platform::Rigidbody>()->setVelocity({0, 0, 0});
  g.controller->setKeyboardInput(0, 0, 0);
  g.w.seconds(1.0);
  EXPECT_EQ(g.fx().hits(), 0);

  Effects j;
  j.placeAt({20, 0.72f, 20});
  j.car->getComponent<platform::Rigidbody>()->setVelocity({0, 0, 50 / 3.6f});
  j.controller->setKeyboardInput(0.6f, 0, 0);
  j.w.seconds(4.0);
  ASSERT_GT(j.pos().z, 66.0f) << "over the jump";
  EXPECT_EQ(j.fx().hits(), 0);
}

}  // namespace
