// SPDX-License-Identifier: MIT
// The set pieces: each one's tag table, zone versus solid contact through real physics, the
// nitro zones on-off-on, the waterfall played again, and the stunt-start rotation lock.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/animation_player.h"
#include "platform/vehiclekit/chase_camera.h"
#include "props/car_anim_on.h"
#include "props/lvls_anim_on.h"
#include "props/lvls_anim_scripts.h"
#include "props/lvls_nitro_enable.h"
#include "props/playerscript1.h"
#include "props/position_particles.h"
#include "props/waterfall_enable.h"
#include "tests/support/test_world.h"

namespace {

using platform::Rigidbody;
using platform::SceneObject;
using testing_support::TestWorld;

// Which contact event a set piece answers: Zone goes through onZoneEntered, Solid through
// onContactBegan. Each table row names one, and the table test sends both, so a piece that reacts
// to the wrong event fails just as one that reacts to the wrong tag does.
enum class Kind { Zone, Solid };

// One row of the table. The add callback wires the piece to its target with the target still
// switched off, and must leave the piece as the last component on the carrier, because the test
// fetches it from the back of the list.
struct TagCase {
  const char* name;
  std::function<void(SceneObject& carrier, SceneObject& target)> add;
  Kind kind;
  const char* tag;
  // GoogleTest finds this by argument-dependent lookup and prints the row's name on a failure
  // instead of the raw bytes of the struct.
  friend void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }
};

// What the piece switches on: an inactive object (or, for LvlsAnimScripts, a disabled player).
bool switchedOn(SceneObject& target) {
  // With a player present the object itself stays active throughout, so activeSelf would report
  // true before anything happened. The player's own flag is the one that changes.
  if (auto* a = target.getComponent<platform::AnimationPlayer>()) return a->enabled();
  return target.activeSelf();
}

class TagTable : public testing::TestWithParam<TagCase> {};

TEST_P(TagTable, OnlyTheRightTagAndTheRightEventStartThePiece) {
  const TagCase& c = GetParam();
  // Three tags times two events make six runs per row, and just one, the row's own tag with the
  // row's own event, may switch the target on. Each run builds a new world, so a target switched
  // on by one run can't leak into the next.
  for (const char* tag : {c.tag, "Other", "Untagged"}) {
    for (Kind kind : {Kind::Zone, Kind::Solid}) {
      TestWorld w;
      SceneObject& carrier = w.object("Carrier");
      SceneObject& target = w.object("Target");
      c.add(carrier, target);
      SceneObject& other = w.object("Other");
      other.setTag(tag);
      // One frame runs before the event, so the piece meets it as part of a running scene and not
      // straight after being added.
      w.frames(1);
      auto* piece = static_cast<platform::Component*>(carrier.components().back().get());
      // The handler is called directly, without physics: this table checks only the choice of tag
      // and event. The physics test below covers how real contacts are delivered.
      kind == Kind::Zone ? piece->onZoneEntered(other) : piece->onContactBegan(other);
      const bool expected = kind == c.kind && std::string(tag) == c.tag;
      EXPECT_EQ(switchedOn(target), expected)
          << c.name << " " << tag << " " << (kind == Kind::Zone ? "zone" : "solid");
    }
  }
}

// The last argument turns each row's name into the test's name, so names must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    SetPieces, TagTable,
    testing::Values(TagCase{"LvlsAnimOn",
                            [](SceneObject& c, SceneObject& t) {
                              t.setActive(false);
                              c.addComponent<LvlsAnimOn>().AnimCubes = &t;
                            },
                            Kind::Zone, "Anim"},
                    TagCase{"LvlsAnimScripts",
                            [](SceneObject& c, SceneObject& t) {
                              auto& a = t.addComponent<platform::AnimationPlayer>();
                              // The player is what starts switched off in this row. The object
                              // holding it stays active.
                              a.setEnabled(false);
                              c.addComponent<LvlsAnimScripts>().AnimCubes = &a;
                            },
                            Kind::Zone, "Anim"},
                    TagCase{"positionParticles",
                            [](SceneObject& c, SceneObject& t) {
                              t.setActive(false);
                              c.addComponent<positionParticles>()._fireParticles = &t;
                            },
                            Kind::Zone, "Anim"},
                    TagCase{"CarAnimOn",
                            [](SceneObject& c, SceneObject& t) {
                              t.setActive(false);
                              c.addComponent<CarAnimOn>().engineSound = &t;
                            },
                            Kind::Solid, "Anim"},
                    TagCase{"WaterfallEnable",
                            [](SceneObject& c, SceneObject& t) {
                              t.setActive(false);
                              c.addComponent<WaterfallEnable>().WaterFall = &t;
                            },
                            Kind::Zone, "WaterEffect"},
                    TagCase{"LvlsNitroEnable",
                            [](SceneObject& c, SceneObject& t) {
                              t.setActive(false);
                              c.addComponent<LvlsNitroEnable>().nitro = &t;
                            },
                            Kind::Zone, "UseNitro"}),
    [](const auto& info) { return std::string(info.param.name); });

// A car-like body driven into an "Anim" zone and against an "Anim" block: the zone pieces hear
// only the zone, the contact piece only the block.
TEST(SetPieces, ZoneAndSolidContactAreToldApartByPhysics) {
  TestWorld w;
  SceneObject& car = w.object("Car");
  // Travel is along z at 5 units a second, with gravity off so the car stays level. The zone spans
  // z 4 to 6, and after 1.2 s the car's centre is near z 6, so the zone has been entered. The
  // block's near face is at z 11.5, which leaves about a second of driving before contact, inside
  // the 2 s allowed.
  car.transform().setLocalPosition({0, 0, 0});
  car.addComponent<platform::BoxCollider>().size = {1, 1, 1};
  auto& body = car.addComponent<Rigidbody>();
  body.useGravity = false;
  SceneObject& fire = w.object("Fire");
  fire.setActive(false);
  SceneObject& engine = w.object("Engine");
  engine.setActive(false);
  car.addComponent<positionParticles>()._fireParticles = &fire;
  car.addComponent<CarAnimOn>().engineSound = &engine;
  SceneObject& zone = w.object("Zone");
  zone.setTag("Anim");
  zone.transform().setLocalPosition({0, 0, 5});
  auto& zc = zone.addComponent<platform::BoxCollider>();
  zc.size = {4, 4, 2};
  zc.isTrigger = true;
  w.frames(1);
  body.setVelocity({0, 0, 5});
  w.seconds(1.2);  // through the zone
  EXPECT_TRUE(fire.activeSelf());
  // The zone carries the same "Anim" tag the contact piece looks for, so an engine still off here
  // shows that the kind of contact decides, not the tag alone.
  EXPECT_FALSE(engine.activeSelf());
  SceneObject& block = w.object("Block");
  block.setTag("Anim");
  block.transform().setLocalPosition({0, 0, 12});
  block.addComponent<platform::BoxCollider>().size = {4, 4, 1};
  w.seconds(2);
  EXPECT_TRUE(engine.activeSelf());
  bool logged = false;
  // The text is compared exactly, spelling included, so changing the logged message breaks this
  // test.
  for (const auto& l : w.log().lines()) logged |= l == "CollionOccor";
  EXPECT_TRUE(logged);
}

TEST(SetPieces, NitroZonesShowHideAndShowAgain) {
  TestWorld w;
  SceneObject& nitro = w.object("Nitro");
  nitro.setActive(false);
  auto& piece = w.object("Car").addComponent<LvlsNitroEnable>();
  piece.nitro = &nitro;
  SceneObject& on = w.object("On");
  on.setTag("UseNitro");
  SceneObject& off = w.object("Off");
  off.setTag("NotUseNitro");
  std::string seen;
  // The closing pair of off zones checks that a repeated off leaves the nitro hidden. A piece that
  // merely toggled would end in 1.
  for (SceneObject* z : {&on, &off, &on, &off, &off}) {
    piece.onZoneEntered(*z);
    seen += nitro.activeSelf() ? "1" : "0";
  }
  EXPECT_EQ(seen, "10100");
}

TEST(SetPieces, TheWaterfallPlaysAgainFromTheStartAndTheCameraStaysStopped) {
  TestWorld w;
  auto& sound = w.object("Sound").addComponent<platform::AudioSource>();
  SceneObject& cam = w.object("Camera");
  auto& chase = cam.addComponent<platform::ChaseCamera>();
  SceneObject& fall = w.object("Fall");
  fall.setActive(false);
  auto& piece = w.object("Trigger").addComponent<WaterfallEnable>();
  piece.WaterFallSound = &sound;
  piece._Camera = &cam;
  piece.WaterFall = &fall;
  SceneObject& water = w.object("Water");
  water.setTag("WaterEffect");
  // The second entry must start the sound again, so the play count follows i, while the camera's
  // chase must stay disabled and not flip back on.
  for (int i = 1; i <= 2; ++i) {
    piece.onZoneEntered(water);
    EXPECT_EQ(sound.playCount(), i);
    EXPECT_TRUE(sound.isPlaying());
    EXPECT_TRUE(fall.activeSelf());
    EXPECT_FALSE(chase.enabled());
  }
}

TEST(SetPieces, AnEnabledAnimationPlays) {
  TestWorld w;
  SceneObject& cubes = w.object("Cubes");
  auto& anim = cubes.addComponent<platform::AnimationPlayer>();
  anim.times = {0, 2};
  // Positions are x, y, z triples, one per key: y goes from 0 at time 0 to 4 at time 2. One second
  // after enabling, y is therefore about 2, and the 0.1 tolerance covers about three frames of
  // movement at 60 fps.
  anim.positions = {0, 0, 0, 0, 4, 0};
  anim.setEnabled(false);
  auto& piece = w.object("Zone").addComponent<LvlsAnimScripts>();
  piece.AnimCubes = &anim;
  SceneObject& car = w.object("Car");
  car.setTag("Anim");
  w.seconds(1);
  EXPECT_EQ(cubes.transform().localPosition().y, 0.0f);
  piece.onZoneEntered(car);
  w.seconds(1);
  EXPECT_NEAR(cubes.transform().localPosition().y, 2.0f, 0.1f);
  piece.onZoneEntered(car);  // a second time changes nothing
  // That makes three seconds of play, past the last key at 2, and y must hold at 4.
  w.seconds(2);
  EXPECT_FLOAT_EQ(cubes.transform().localPosition().y, 4.0f);
}

// A gravity-free car carrying the stunt piece, already run for one frame. The world owns the
// objects and components, so the pointers are valid only while this struct lives.
struct Stunt {
  TestWorld w;
  SceneObject* car = nullptr;
  Rigidbody* body = nullptr;
  playerscript1* piece = nullptr;
  Stunt() {
    car = &w.object("Car");
    car->addComponent<platform::BoxCollider>();
    body = &car->addComponent<Rigidbody>();
    body->useGravity = false;
    piece = &car->addComponent<playerscript1>();
    w.frames(1);
  }
  // The marker has no collider, so tests hand it to onZoneEntered themselves. The physics test
  // adds a trigger box.
  SceneObject& marker(const std::string& name) {
    SceneObject& m = w.object(name);
    m.setTag("StuntStart");
    return m;
  }
};

TEST(SetPieces, AStuntStartMarkerIsUsedOnceAndLocksRotationForHalfASecond) {
  Stunt s;
  s.body->constraints = Rigidbody::FreezePositionY;  // held before: Unfreez clears it too
  SceneObject& m = s.marker("Marker");
  // The id is taken first because the marker is destroyed, after which the reference m must not be
  // touched. Resolving the id is the way to ask whether it is gone.
  const platform::ObjectId id = m.id();
  s.piece->onZoneEntered(m);
  EXPECT_EQ(s.body->constraints, Rigidbody::FreezeRotation);
  s.w.frames(1);
  EXPECT_EQ(s.w.world().resolve(id), nullptr);  // used up
  // At 60 fps this is 27 frames, 28 with the one above, or about 0.47 s: still locked. Six more
  // make about 0.57 s, past the release.
  s.w.seconds(0.45);
  EXPECT_EQ(s.body->constraints, Rigidbody::FreezeRotation);
  s.w.seconds(0.1);
  EXPECT_EQ(s.body->constraints, Rigidbody::None);
}

TEST(SetPieces, TwoMarkersWithinHalfASecondEachScheduleTheirOwnRelease) {
  Stunt s;
  s.piece->onZoneEntered(s.marker("First"));
  s.w.seconds(0.3);
  s.piece->onZoneEntered(s.marker("Second"));
  s.w.seconds(0.25);  // 0.55 s after the first
  EXPECT_EQ(s.body->constraints, Rigidbody::None);
  // A fresh constraint acts as a probe. Without it the body would already be at None, and the last
  // check couldn't tell whether the second release ever ran.
  s.body->constraints = Rigidbody::FreezeRotationX;
  s.w.seconds(0.3);  // 0.55 s after the second
  EXPECT_EQ(s.body->constraints, Rigidbody::None);
}

TEST(SetPieces, APausedGameHoldsTheLock) {
  Stunt s;
  s.piece->onZoneEntered(s.marker("Marker"));
  // At scale zero, two seconds of frames add nothing to the half-second wait. Once the scale is
  // back, 0.6 s is enough to finish it.
  s.w.world().time().timeScale = 0.0;
  s.w.seconds(2);
  EXPECT_EQ(s.body->constraints, Rigidbody::FreezeRotation);
  s.w.world().time().timeScale = 1.0;
  s.w.seconds(0.6);
  EXPECT_EQ(s.body->constraints, Rigidbody::None);
}

TEST(SetPieces, AStuntStartMarkerEnteredThroughPhysicsFiresOnce) {
  Stunt s;
  SceneObject& m = s.marker("Marker");
  m.transform().setLocalPosition({0, 0, 3});
  auto& zc = m.addComponent<platform::BoxCollider>();
  zc.isTrigger = true;
  zc.size = {3, 3, 1};
  s.body->setVelocity({0, 0, 6});
  s.body->setAngularVelocity({0, 2, 0});
  const platform::ObjectId id = m.id();
  // At speed 6 the centre travels 2.4 units, just short of the marker's near face at 2.5, so the
  // car's front makes the contact. Less than half a second has passed since then, so the lock is
  // still on.
  s.w.seconds(0.4);
  EXPECT_EQ(s.w.world().resolve(id), nullptr);  // used up on the first contact
  EXPECT_EQ(s.w.host().physics().zoneCount(), 0);
  EXPECT_EQ(s.body->constraints, Rigidbody::FreezeRotation);
  EXPECT_FLOAT_EQ(glm::length(s.body->angularVelocity()), 0.0f);
}

}  // namespace
