// SPDX-License-Identifier: MIT
// Each level's road in the real level scene, with physics: a car at the track's target speed
// (give or take 4 km/h, 6 over a jump of 16 m or more) gets through every jump and loop under a
// plain scripted driver; a car put back at any save point stands on the road facing along it
// and stays there; a car dropped off either side lands on the grass where the road runs on the
// ground, and meets a crash zone within five seconds over a bridge's or a jump's ravine. One
// test per level, so they run in parallel.
#include <gtest/gtest.h>

#include <cmath>

#include "level/checkpoint_controller.h"
#include "platform/physics/collider.h"
#include "platform/track/terrain.h"
#include "tests/platform/track/level_track.h"
#include "tests/support/sanitizers.h"

namespace {

using platform::PieceKind;
using tracktest::LevelTrack;

class EachLevel : public testing::TestWithParam<int> {};

std::vector<platform::TrackPiece> piecesOf(const platform::Track& t) {
  std::vector<platform::TrackPiece> out;
  std::size_t bad = 0;
  std::string why;
  platform::parsePieces(t.pieces, out, bad, why);
  return out;
}

TEST_P(EachLevel, JumpsAndLoopsAreDrivenAtTheirTargetSpeedGiveOrTakeFourKmHLongJumpsSix) {
  std::vector<platform::TrackPiece> pieces;
  platform::TrackLayout layout;
  {
    LevelTrack probe(GetParam());
    pieces = piecesOf(*probe.track);
    layout = probe.track->layout();
  }
  int driven = 0;
  // A driver a little off the target speed, either way, gets through too; a long jump (a gap of
  // 16 m or more, the ones a car is longest in the air over) forgives a little more.
  for (float offset : {-6.0f, -4.0f, 0.0f, 4.0f, 6.0f})
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      if (pieces[k].kind != PieceKind::Jump && pieces[k].kind != PieceKind::Loop) continue;
      if (testing_support::kUnderSanitizers && offset != 0.0f) continue;  // each piece once there
      const bool longJump = pieces[k].kind == PieceKind::Jump && pieces[k].gap >= 16.0f;
      if (std::abs(offset) > 4.0f && !longJump) continue;
      SCOPED_TRACE("piece " + std::to_string(k + 1) + " \"" + pieces[k].text + "\" at target " +
                   (offset < 0 ? "" : "+") + std::to_string(static_cast<int>(offset)) + " km/h");
      LevelTrack t(GetParam());
      t.speedOffset = offset;
      // A run-up of 70 m, started on plain road rather than in an earlier jump or loop.
      double from = std::max(12.0, layout.pieceStart[k] - 70.0);
      for (std::size_t j = k; j-- > 0;)
        if ((pieces[j].kind == PieceKind::Jump || pieces[j].kind == PieceKind::Loop) &&
            from < layout.pieceEnd[j] && from >= layout.pieceStart[j])
          from = std::max(12.0, layout.pieceStart[j] - 40.0);
      const double to = std::min(t.path().length() - 2.0, layout.pieceEnd[k] + 30.0);
      t.placeAt(from, t.path().at(from).targetSpeed + offset);
      for (int i = 0; i < 60 * 25 && t.along < to; ++i)
        if (!t.drive()) break;
      ASSERT_TRUE(t.alive()) << "lost a life near " << t.along << " m";
      EXPECT_GE(t.along, to);
      EXPECT_LT(t.offRoad(), t.path().at(t.along).halfWidth);
      EXPECT_EQ(t.zones->entered["fire"], 0);
      ++driven;
    }
  RecordProperty("driven", driven);
}

TEST_P(EachLevel, ACarPutBackAtAnySavePointStaysOnTheRoadFacingAlongIt) {
  LevelTrack t(GetParam());
  std::vector<platform::SceneObject*> savePoints;
  for (const auto& ch : t.w.at(tracktest::levelRoot(GetParam())).children())
    if (ch->compareTag("SavePoint")) savePoints.push_back(ch.get());
  ASSERT_GE(savePoints.size(), 2u);
  for (platform::SceneObject* sp : savePoints) {
    SCOPED_TRACE(sp->name());
    // As a lost life after passing it does: the save point's pose, held for half a second.
    CheckpointController::Pos = sp->transform().position();
    CheckpointController::Rot = sp->transform().rotation();
    t.car->getComponent<CheckpointController>()->SetPositions();
    t.controller->setKeyboardInput(0, 0, 0);
    const double at = t.path().nearest(sp->transform().position());
    t.along = at;
    for (int i = 0; i < 60 * 3 + 30; ++i) {
      t.w.frames(1);
      ASSERT_TRUE(t.alive());
      t.along = t.path().nearest(t.pos(), t.along, 20.0);
      const auto s = t.path().at(t.along);
      ASSERT_LT(t.offRoad(), s.halfWidth - 0.5f) << "frame " << i;
      const float h = glm::dot(t.pos() - s.position, s.up);
      ASSERT_GT(h, 0.2f) << "frame " << i;
      ASSERT_LT(h, 2.0f) << "frame " << i;
    }
    const auto s = t.path().at(t.along);
    EXPECT_GT(glm::dot(t.car->transform().forward(), s.forward), 0.95f);
    EXPECT_GT(glm::dot(t.car->transform().up(), s.up), 0.95f);
    EXPECT_LT(std::abs(t.along - at), 5.0);  // it stood, it did not roll away
  }
}

TEST_P(EachLevel, ACarDroppedOffEitherSideLandsOnTheGrassOrOverADropMeetsACrashZone) {
  LevelTrack t(GetParam());
  const auto* ground =
      t.w.at(tracktest::levelRoot(GetParam()) + "/Track/Terrain").getComponent<platform::Terrain>();
  ASSERT_NE(ground, nullptr);
  // Car-sized bodies, every 10 m, a few metres past each edge (past a half-pipe's sides).
  struct Probe {
    double at;
    bool overDrop;  // beside a bridge or a jump's gap
    platform::SceneObject* body;
    tracktest::ZoneRecorder* zones;
  };
  std::vector<Probe> probes;
  const auto& layout = t.track->layout();
  const auto& sections = layout.sections;
  const glm::mat4 toWorld =
      t.w.at(tracktest::levelRoot(GetParam()) + "/Track").transform().worldMatrix();
  double next = 0.0;
  for (std::size_t k = 0; k < sections.size(); ++k) {
    const auto& sec = sections[k];
    if (sec.distance < next) continue;
    next = sec.distance + 10.0;
    const auto s = t.path().at(sec.distance);
    if (s.up.y < 0.5f) continue;  // a loop's upper part: below it lies the loop's own road
    // Well inside a ravine's span, or on the ground well clear of one.
    bool inside = false, near = false;
    for (std::size_t m = 1; m < sections.size(); ++m)
      if (platform::overVoid(layout, m)) {
        const double gap = std::abs(sections[m].distance - sec.distance);
        inside = inside || gap < 1.0;
        near = near || gap < 12.0;
      }
    if (near && !inside) continue;
    const float out = s.halfWidth + (sec.wallBank > 0.0f ? 7.0f : 5.0f);
    for (float side : {-out, out}) {
      platform::SceneObject& p = t.w.object("Probe");
      p.setActive(false);
      p.transform().setLocalPosition(glm::vec3(toWorld * glm::vec4(sec.position, 1.0f)) +
                                     s.right * side + glm::vec3(0, 1, 0));
      p.transform().setLocalRotation(glm::quatLookAtLH(s.forward, glm::vec3(0, 1, 0)));
      p.addComponent<platform::BoxCollider>().size = {1.8f, 0.7f, 4.2f};
      p.addComponent<platform::Rigidbody>().mass = 1200.0f;
      probes.push_back({sec.distance, inside, &p, &p.addComponent<tracktest::ZoneRecorder>()});
      p.setActive(true);
    }
  }
  ASSERT_GT(probes.size(), 20u);
  t.w.seconds(5.0);
  // Beside a loop lies the loop's own way out: a car dropped there lands on the road.
  int onGrass = 0, drops = 0;
  for (const Probe& p : probes) {
    const bool caught = p.zones->entered.count("GameOver") > 0;
    const glm::vec3 at = p.body->transform().position();
    if (p.overDrop) {
      ++drops;
      EXPECT_TRUE(caught) << "a car dropped off over the drop at " << p.at << " m fell on";
      continue;
    }
    if (caught) continue;  // over water, or where the ground beside a loop falls away
    const auto s = t.path().at(t.path().nearest(at));
    const float h = glm::dot(at - s.position, s.up);
    const bool onRoad =
        std::abs(glm::dot(at - s.position, s.right)) < s.halfWidth + 1.0f && h > -0.5f && h < 3.0f;
    // At rest on the grass (or on something standing on it), never under it.
    const float above = at.y - ground->heightAt(at.x, at.z);
    const float moving = glm::length(p.body->getComponent<platform::Rigidbody>()->velocity());
    EXPECT_TRUE(onRoad || (above > 0.0f && moving < 0.5f))
        << "a car dropped off at " << p.at << " m is " << above << " m over the ground at "
        << moving << " m/s";
    onGrass += !onRoad && above < 1.5f ? 1 : 0;
  }
  // Most of any road runs on the ground, and the grass there holds the car at no cost.
  EXPECT_GT(onGrass, static_cast<int>(probes.size() - drops) * 3 / 4);
}

TEST(ProvingGround, ACarThatDrivesOffTheGroundMeetsTheWorldFloor) {
  testing_support::TestWorld w;
  w.startFile("proving_ground.json");
  platform::SceneObject& p = w.object("Probe");
  p.setActive(false);
  p.transform().setLocalPosition({130.0f, 2.0f, 250.0f});  // past the ground's edge
  p.addComponent<platform::BoxCollider>().size = {1.8f, 0.7f, 4.2f};
  p.addComponent<platform::Rigidbody>().mass = 1200.0f;
  auto& zones = p.addComponent<tracktest::ZoneRecorder>();
  p.setActive(true);
  w.seconds(5.0);
  EXPECT_EQ(zones.entered["GameOver"], 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, EachLevel, testing::Range(1, 21),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
