// SPDX-License-Identifier: MIT
// The track kit on its own: reading pieces, laying them out without seams, the loop and the
// jump's hole, the mesh's parts, and a collider that is the mesh's own surface.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <set>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/procedural_textures.h"
#include "platform/track/track.h"
#include "tests/support/test_world.h"

namespace {

using platform::PieceKind;
using platform::TrackLayout;
using platform::TrackPiece;
using Surface = platform::TriangleMesh::Surface;

std::vector<TrackPiece> pieces(const std::vector<std::string>& texts) {
  std::vector<TrackPiece> out;
  std::size_t bad = 0;
  std::string why;
  EXPECT_TRUE(platform::parsePieces(texts, out, bad, why)) << texts[bad] << ": " << why;
  return out;
}

// One of every piece, rails on.
const std::vector<std::string> kEveryPiece = {
    "start",
    "straight length=30 rails",
    "curve angle=90 radius=40 bank=10 turn=left",
    "slope length=40 rise=5",
    "jump angle=12 gap=8 drop=1",
    "straight length=20",
    "loop radius=8 width=8",
    "straight length=20",
    "wall angle=90 radius=40 bank=60 turn=right",
    "bridge length=30 width=4",
    "bumps length=20 count=4",
    "finish",
};

struct BadPiece {
  const char* name;
  const char* text;
  const char* why;  // part of the message
  friend void PrintTo(const BadPiece& c, std::ostream* os) { *os << c.name; }
};

class BadPieces : public testing::TestWithParam<BadPiece> {};

TEST_P(BadPieces, AreRefusedWithTheReason) {
  std::string why;
  EXPECT_FALSE(platform::parsePiece(GetParam().text, why));
  EXPECT_NE(why.find(GetParam().why), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Kit, BadPieces,
    testing::Values(
        BadPiece{"UnknownKind", "spiral length=3", "unknown piece \"spiral\""},
        BadPiece{"UnknownField", "straight length=3 colour=red", "unknown field \"colour\""},
        BadPiece{"MissingField", "curve angle=90 turn=left", "missing field \"radius\""},
        BadPiece{"NegativeLength", "straight length=-5", "\"length\" must be positive"},
        BadPiece{"NotANumber", "slope length=ten rise=2", "expected a number"},
        BadPiece{"TooNarrow", "bridge length=20 width=2", "\"width\" must lie in 3..40"},
        BadPiece{"WallTooSteep", "wall angle=90 radius=30 bank=85 turn=left",
                 "\"bank\" must lie in 10..75"},
        BadPiece{"BadTurn", "curve angle=90 radius=30 turn=up", "left or right"},
        BadPiece{"Twice", "straight length=3 length=4", "given twice"},
        // Extremes that froze the physics, ran memory out or overflowed a cast.
        BadPiece{"HumpsOfNoLength", "bumps length=1e-30 count=4", "\"length\" must lie in 1..1000"},
        BadPiece{"HumpsCrowded", "bumps length=10 count=8", "at least 2 m per bump"},
        BadPiece{"EndlessStraight", "straight length=1e9", "\"length\" must lie in 1..1000"},
        BadPiece{"LengthBeyondFloat", "straight length=3.4e39", "expected a number"},
        BadPiece{"LengthAtFloatMax", "straight length=3.4e38", "\"length\" must lie in 1..1000"},
        BadPiece{"HugeCurve", "curve angle=90 radius=3e7 turn=left",
                 "\"radius\" must lie in 5..1000"},
        BadPiece{"PinpointCurve", "curve angle=90 radius=0.001 turn=left",
                 "\"radius\" must lie in 5..1000"},
        BadPiece{"HugeLoop", "loop radius=3e7", "\"radius\" must lie in 4..50 for a loop"},
        BadPiece{"SkyHighSlope", "slope length=50 rise=1e30", "\"rise\" must lie in -200..200"},
        BadPiece{"Cliff", "slope length=20 rise=-30", "no more than the slope's length"},
        BadPiece{"HairlineGap", "jump angle=10 gap=1e-30 drop=1", "\"gap\" must lie in 1..100"},
        BadPiece{"BottomlessDrop", "jump angle=10 gap=8 drop=1e6", "\"drop\" must lie in 0..50"},
        BadPiece{"KickerOfNoLength", "jump angle=10 gap=8 drop=1 ramp=0.01",
                 "\"ramp\" must lie in 2..100"},
        BadPiece{"CountBeyondInt", "bumps length=50 count=1e30", "whole number in 1..100"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Kit, PiecesChainWithoutGapsExceptTheJumpsHole) {
  const auto p = pieces(kEveryPiece);
  const TrackLayout t = platform::layTrack(p, {10.0f, false});
  ASSERT_EQ(t.pieceStart.size(), p.size());
  for (std::size_t k = 1; k < p.size(); ++k) EXPECT_DOUBLE_EQ(t.pieceStart[k], t.pieceEnd[k - 1]);
  double holeLength = 0.0;
  for (std::size_t i = 1; i < t.sections.size(); ++i) {
    const auto& a = t.sections[i - 1];
    const auto& b = t.sections[i];
    EXPECT_LE(glm::length(b.position - a.position), 1.05f) << "section " << i;
    EXPECT_GT(b.distance, a.distance);
    if (b.hole) {
      EXPECT_EQ(p[static_cast<std::size_t>(b.piece)].kind, PieceKind::Jump);
      holeLength += b.distance - a.distance;
    }
  }
  EXPECT_NEAR(holeLength, std::sqrt(8.0 * 8.0 + 1.0), 0.2);  // the gap, 1 m down
}

// A track of many legal pieces still ends: the layout stops after the piece that passes the
// whole track's length or section bound, and says it did.
TEST(Kit, ALayoutStopsAfterThePieceThatPassesTheTracksBounds) {
  struct Case {
    const char* name;
    const char* piece;
    int times;
    bool complete;
  };
  const Case cases[] = {
      {"forty kilometres of straights", "straight length=1000", 40, true},
      {"two hundred kilometres of straights", "straight length=1000", 200, false},
      {"humps two sections a metre", "bumps length=1000 count=100", 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> texts{"start"};
    texts.insert(texts.end(), static_cast<std::size_t>(c.times), c.piece);
    texts.push_back("finish");
    const auto p = pieces(texts);
    const TrackLayout t = platform::layTrack(p, {});
    EXPECT_EQ(t.complete, c.complete);
    EXPECT_EQ(t.pieceStart.size() == p.size(), c.complete);
    // At most one piece (1000 m, 2000 sections) past the bound.
    EXPECT_LE(t.length(), platform::kMaxTrackLength + 1000.0);
    EXPECT_LE(t.sections.size(), platform::kMaxTrackSections + 2001);
    EXPECT_EQ(t.pieceEnd.size(), t.pieceStart.size());
  }
}

// The bound on the mesh's triangles rests on no span making more than kMaxTrianglesPerSpan.
TEST(Kit, NoSpanOfTheRoadMeshMakesMoreTrianglesThanTheBound) {
  const std::vector<std::vector<std::string>> tracks = {
      kEveryPiece,
      {"start rails", "straight length=40 rails", "bumps length=20 count=4 rails", "finish"},
      {"start", "wall angle=180 radius=40 bank=75 turn=left", "finish"},
  };
  for (const auto& texts : tracks) {
    const TrackLayout t = platform::layTrack(pieces(texts), {10.0f, true});
    const platform::TriangleMesh m = platform::meshOf(t);
    EXPECT_LE(m.indices.size() / 3, platform::kMaxTrianglesPerSpan * (t.sections.size() - 1))
        << texts[1];
  }
}

TEST(Kit, ACurveTurnsByItsAngleAndBanksTowardsItsInside) {
  const TrackLayout t = platform::layTrack(
      pieces({"start", "curve angle=90 radius=40 bank=15 turn=left", "finish"}), {});
  const auto& end = t.sections.back();
  EXPECT_NEAR(end.forward.x, -1.0f, 1e-3f);  // heading -X: a quarter turn to the left
  const auto& mid = t.sections[t.sections.size() / 2];
  const glm::vec3 left = -glm::normalize(glm::cross(glm::vec3(0, 1, 0), mid.forward));
  EXPECT_NEAR(std::asin(glm::dot(mid.up, left)), glm::radians(15.0f), 0.02f);
}

TEST(Kit, TheLoopTurnsUpsideDownAndLeavesBesideItsWayIn) {
  const auto p = pieces({"start", "straight length=10", "loop radius=8 width=8", "finish"});
  const TrackLayout t = platform::layTrack(p, {10.0f, false});
  const auto& in = t.sections[static_cast<std::size_t>(t.pieceStart[2])];
  const platform::TrackPath path = platform::pathOf(t);
  const auto out = path.at(t.pieceEnd[2]);
  float lowestUp = 1.0f, highest = 0.0f;
  for (const auto& s : t.sections)
    if (s.piece == 2)
      lowestUp = std::min(lowestUp, s.up.y), highest = std::max(highest, s.position.y);
  EXPECT_LT(lowestUp, -0.99f);
  EXPECT_GT(highest, 12.0f);
  EXPECT_NEAR(out.position.y, in.position.y, 1e-3f);
  EXPECT_NEAR(glm::dot(out.forward, in.forward), 1.0f, 1e-4f);
  EXPECT_GE(std::abs(out.position.x - in.position.x), 8.0f + 1.0f);  // clear of the way in
  // The load at the loop's speed: what the car's springs must carry, in g.
  const float v = platform::loopSpeed(8.0f) / 3.6f;
  float worst = 0.0f;
  for (std::size_t i = 1; i + 1 < t.sections.size(); ++i) {
    const auto& s = t.sections[i];
    if (s.piece != 2) continue;
    const glm::vec3 df = t.sections[i + 1].forward - t.sections[i - 1].forward;
    const float ds = static_cast<float>(t.sections[i + 1].distance - t.sections[i - 1].distance);
    const float bend = glm::dot(df / ds, s.up);  // curvature towards the road's normal
    worst = std::max(worst, (v * v * bend + 9.81f * s.up.y) / 9.81f);
  }
  EXPECT_LT(worst, 2.0f);
}

// The road's textures come with its mesh: every surface it has names a texture the renderer
// makes (a misspelt name would leave the road a flat colour without a word), and the road
// itself is textured.
TEST(Kit, TheMeshCarriesATextureTheRendererMakesForEachSurface) {
  const platform::TriangleMesh m = platform::meshOf(platform::layTrack(pieces(kEveryPiece), {}));
  std::set<Surface> used(m.surfaces.begin(), m.surfaces.end());
  for (Surface s : used) {
    const auto i = static_cast<std::size_t>(s);
    ASSERT_LT(i, m.materials.size()) << "surface " << i << " has no material";
    const std::string& t = m.materials[i].texture;
    if (!t.empty()) {
      EXPECT_GE(platform::proceduralTextureIndex(t), 0) << "surface " << i << ": " << t;
      EXPECT_GT(m.materials[i].tile, 0.0f);
    }
  }
  EXPECT_FALSE(m.materials[static_cast<std::size_t>(Surface::Road)].texture.empty());
}

TEST(Kit, TheMeshShowsEachPartInItsOwnColourAndNothingOverTheGap) {
  const auto p = pieces(kEveryPiece);
  const TrackLayout t = platform::layTrack(p, {10.0f, false});
  const platform::TriangleMesh m = platform::meshOf(t);
  ASSERT_FALSE(m.empty());
  ASSERT_EQ(m.normals.size(), m.positions.size());
  ASSERT_EQ(m.colors.size(), m.positions.size());
  for (auto i : m.indices) ASSERT_LT(i, m.positions.size());
  for (const auto& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
  std::map<Surface, glm::vec4> seen;
  for (std::size_t i = 0; i < m.positions.size(); ++i) seen.emplace(m.surfaces[i], m.colors[i]);
  for (Surface a : {Surface::Road, Surface::Rail, Surface::Ramp, Surface::Loop, Surface::Wall,
                    Surface::Bridge, Surface::Pad})
    ASSERT_TRUE(seen.count(a)) << static_cast<int>(a);
  for (Surface a : {Surface::Road, Surface::Rail, Surface::Ramp, Surface::Loop, Surface::Wall})
    for (Surface b : {Surface::Road, Surface::Rail, Surface::Ramp, Surface::Loop, Surface::Wall})
      if (a != b) {
        EXPECT_NE(seen[a], seen[b]) << static_cast<int>(a) << " " << static_cast<int>(b);
      }
  // The gap: no triangle over the middle of the hole.
  glm::vec3 lip{}, land{};
  for (std::size_t i = 1; i < t.sections.size(); ++i) {
    if (t.sections[i].hole && !t.sections[i - 1].hole) lip = t.sections[i - 1].position;
    if (!t.sections[i].hole && t.sections[i - 1].hole) land = t.sections[i - 1].position;
  }
  const glm::vec3 middle = (lip + land) * 0.5f;
  for (const auto& v : m.positions) {
    const glm::vec2 flat(v.x - middle.x, v.z - middle.z);
    if (std::abs(v.y - middle.y) < 3.0f) {
      EXPECT_GT(glm::length(flat), 2.5f);
    }
  }
}

TEST(Kit, ThePathsRightIsTheDriversRight) {
  const TrackLayout t = platform::layTrack(pieces({"start", "finish"}), {});
  const platform::TrackPath path = platform::pathOf(t);
  EXPECT_NEAR(path.at(5).right.x, 1.0f, 1e-5f);  // facing +Z, +X is to the right
  EXPECT_NEAR(path.samples().front().right.x, 1.0f, 1e-5f);
}

// A ray straight down onto the mesh's triangles: the drawn surface's height there.
float meshHeight(const platform::TriangleMesh& m, glm::vec2 at) {
  float best = -1e9f;
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                    c = m.positions[m.indices[t + 2]];
    const glm::vec2 p(at), a2(a.x, a.z), b2(b.x, b.z), c2(c.x, c.z);
    const float d = (b2.y - c2.y) * (a2.x - c2.x) + (c2.x - b2.x) * (a2.y - c2.y);
    if (std::abs(d) < 1e-9f) continue;
    const float l1 = ((b2.y - c2.y) * (p.x - c2.x) + (c2.x - b2.x) * (p.y - c2.y)) / d;
    const float l2 = ((c2.y - a2.y) * (p.x - c2.x) + (a2.x - c2.x) * (p.y - c2.y)) / d;
    const float l3 = 1 - l1 - l2;
    if (l1 < 0 || l2 < 0 || l3 < 0) continue;
    best = std::max(best, l1 * a.y + l2 * b.y + l3 * c.y);
  }
  return best;
}

TEST(Kit, TheColliderIsTheDrawnSurface) {
  // Balls dropped across a banked curve, a slope and the half-pipe come to rest on the surface
  // the renderer draws.
  testing_support::TestWorld w;
  platform::SceneObject& road = w.object("Road");
  road.setActive(false);  // as a scene file builds it: every component there before it wakes
  auto& track = road.addComponent<platform::Track>();
  track.pieces = {"start", "curve angle=60 radius=30 bank=20 turn=right", "slope length=30 rise=4",
                  "wall angle=60 radius=30 bank=60 turn=left", "finish"};
  road.addComponent<platform::MeshRenderer>();
  road.addComponent<platform::MeshCollider>();
  road.setActive(true);
  w.frames(1);
  const auto* renderer = road.getComponent<platform::MeshRenderer>();
  ASSERT_EQ(renderer->shape, platform::MeshRenderer::Shape::Triangles);
  ASSERT_EQ(renderer->triangles, track.mesh());
  const auto* collider = road.getComponent<platform::MeshCollider>();
  ASSERT_EQ(collider->shape, platform::MeshCollider::Shape::Triangles);
  ASSERT_EQ(collider->triangles, track.mesh()) << "drawn and collided from the same triangles";
  std::vector<platform::SceneObject*> balls;
  const platform::TrackPath& path = track.path();
  for (double d = 25.0; d < path.length() - 20.0; d += 17.0)
    for (float side : {-4.5f, -2.0f, 0.0f, 2.0f, 4.5f}) {
      const auto s = path.at(d);
      platform::SceneObject& b = w.object("Ball");
      b.transform().setLocalPosition(s.position + s.right * side + glm::vec3(0, 3, 0));
      b.addComponent<platform::SphereCollider>().radius = 0.2f;
      b.addComponent<platform::Rigidbody>().mass = 1.0f;
      balls.push_back(&b);
    }
  w.seconds(0.9);  // landed, not yet rolled far down a bank
  int checked = 0;
  for (platform::SceneObject* b : balls) {
    const glm::vec3 p = b->transform().position();
    const float h = meshHeight(*track.mesh(), {p.x, p.z});
    if (h < -1e8f) continue;  // off the road: counted below
    // The ball's lowest point sits on the drawn surface (a slope puts its centre a little
    // higher than its radius straight above the contact).
    EXPECT_NEAR(p.y - h, 0.2f, 0.09f) << "ball at " << p.x << " " << p.z;
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int>(balls.size()));
}

}  // namespace
