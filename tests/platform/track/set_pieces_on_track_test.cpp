// SPDX-License-Identifier: MIT
// The set pieces the level files place, doing their jobs on their tracks: blocks and fire wake
// up at their zone and the block starts sliding, nitro's sign shows and hides, the waterfall
// starts with its sound while the camera holds still, a knocked crate starts an engine, and the
// stunt marker on a kicker locks the car's rotation for half a second.
#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/animation_player.h"
#include "platform/vehiclekit/chase_camera.h"
#include "tests/platform/track/level_track.h"

namespace {

using tracktest::levelRoot;
using tracktest::LevelTrack;

struct OnTrack : LevelTrack {
  using LevelTrack::LevelTrack;
  int level() const { return MainMenuSelection::levelNo; }
  platform::SceneObject& at(const std::string& path) {
    return w.at(levelRoot(level()) + "/" + path);
  }
  void enter(const std::string& path) {
    platform::SceneObject& z = at(path);
    car->transform().setPosition(z.transform().position());
    car->transform().setRotation(z.transform().rotation());
    w.frames(3);
  }
};

TEST(SetPiecesOnTrack, BlocksAndFireWakeUpAtTheirZone) {
  OnTrack t(7);
  auto* slide = t.at("SetPieces/Lift").getComponent<platform::AnimationPlayer>();
  EXPECT_FALSE(t.at("SetPieces/Cubes").activeSelf());
  EXPECT_FALSE(t.at("SetPieces/Fire").activeSelf());
  EXPECT_FALSE(slide->enabled());
  const glm::vec3 before = t.at("SetPieces/Lift").transform().position();
  t.enter("SetPieces/AnimZone");
  EXPECT_TRUE(t.at("SetPieces/Cubes").activeInHierarchy());
  EXPECT_TRUE(t.at("SetPieces/Fire").activeInHierarchy());
  EXPECT_TRUE(slide->enabled());
  t.w.seconds(0.7);
  EXPECT_GT(glm::length(t.at("SetPieces/Lift").transform().position() - before), 0.5f);
}

TEST(SetPiecesOnTrack, NitroSignShowsAndHidesByZone) {
  OnTrack t(5);
  platform::SceneObject& sign = t.at("SetPieces/NitroSign");
  EXPECT_FALSE(sign.activeSelf());
  t.enter("SetPieces/NitroOn");
  EXPECT_TRUE(sign.activeInHierarchy());
  t.enter("SetPieces/NitroOff");
  EXPECT_FALSE(sign.activeSelf());
}

TEST(SetPiecesOnTrack, TheWaterfallStartsWithItsSoundAndTheCameraHoldsStill) {
  OnTrack t(12);
  auto* sound = t.at("SetPieces/Waterfall").getComponent<platform::AudioSource>();
  auto* chase = t.w.at("ChaseCamera").getComponent<platform::ChaseCamera>();
  EXPECT_FALSE(t.at("SetPieces/Waterfall/Water").activeSelf());
  t.enter("SetPieces/WaterZone");
  EXPECT_TRUE(t.at("SetPieces/Waterfall/Water").activeInHierarchy());
  EXPECT_EQ(sound->playCount(), 1);
  EXPECT_FALSE(chase->enabled());
}

TEST(SetPiecesOnTrack, KnockingACrateStartsTheEngine) {
  OnTrack t(11);
  platform::SceneObject& crate = t.at("SetPieces/Crates/Crate1");
  EXPECT_FALSE(t.at("SetPieces/Engine").activeSelf());
  t.w.seconds(0.5);  // the crates settle on the road
  const auto s = t.path().at(t.path().nearest(crate.transform().position()));
  t.car->transform().setPosition(crate.transform().position() - s.forward * 6.0f + s.up * 0.6f);
  t.car->transform().setRotation(glm::quatLookAtLH(s.forward, s.up));
  t.w.frames(1);
  t.body().setVelocity(s.forward * 8.0f);
  t.w.seconds(1.5);
  EXPECT_TRUE(t.at("SetPieces/Engine").activeInHierarchy());
}

TEST(SetPiecesOnTrack, TheStuntMarkerOnAKickerLocksTheCarsRotationForHalfASecond) {
  OnTrack t(8);
  platform::SceneObject& root = t.w.at(levelRoot(8));
  t.enter("StuntMarker");
  EXPECT_NE(t.body().constraints & platform::Rigidbody::FreezeRotationX, 0);
  t.w.seconds(0.6);
  EXPECT_EQ(t.body().constraints, 0);
  EXPECT_EQ(root.findChild("StuntMarker"), nullptr);  // used up
}

}  // namespace
