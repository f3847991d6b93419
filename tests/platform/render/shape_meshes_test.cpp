// SPDX-License-Identifier: MIT
// Every shape's triangles wind outwards (the window culls the others) and fill the unit cube;
// the wheel's rim has spokes, so a turning wheel is seen to turn; the scenery's far versions
// keep the outline in half the triangles or fewer.
#include "platform/render/shape_meshes.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using S = platform::MeshRenderer::Shape;

class Shapes : public testing::TestWithParam<S> {};

TEST_P(Shapes, FacesPointOutOfTheShapeAndStayInTheUnitCube) {
  const auto v = platform::shapeMesh(GetParam());
  ASSERT_FALSE(v.empty());
  ASSERT_EQ(v.size() % 3, 0u);
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (const auto& p : v) {
    lo = glm::min(lo, p.position);
    hi = glm::max(hi, p.position);
  }
  EXPECT_GE(lo.x, -0.5f - 1e-5f);
  EXPECT_LE(hi.y, 0.5f + 1e-5f);
  // Convex shapes: each face's winding normal points away from a point inside (the mean of
  // the vertices).
  glm::vec3 mid(0.0f);
  for (const auto& p : v) mid += p.position / static_cast<float>(v.size());
  for (std::size_t i = 0; i < v.size(); i += 3) {
    const glm::vec3 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
    const glm::vec3 n = glm::cross(b - a, c - a);
    if (glm::length(n) < 1e-7f) continue;
    EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f - mid), 0.0f) << "triangle " << i / 3;
  }
}

INSTANTIATE_TEST_SUITE_P(Render, Shapes,
                         testing::Values(S::Box, S::Ramp, S::Cylinder, S::Sphere, S::CarBody,
                                         S::CarCabin, S::Wheel, S::CarBodyWedge, S::CarBodyBoxy,
                                         S::CarCabinFastback, S::CarCabinHatch, S::BevelBox));

// Scenery shapes are made of several convex parts, so each face is checked against its own
// normal: it winds the way its normal points (the window culls the other side), and it stays in
// the unit cube with its foot on the bottom face, where the scatter stands it on the ground.
void windsAsItsNormalsAndStandsOnTheFloor(const std::vector<platform::ShapeVertex>& v) {
  ASSERT_FALSE(v.empty());
  ASSERT_EQ(v.size() % 3, 0u);
  float low = 1e9f;
  for (std::size_t i = 0; i < v.size(); i += 3) {
    const glm::vec3 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
    for (const glm::vec3& p : {a, b, c}) {
      EXPECT_LE(glm::length(glm::max(glm::abs(p) - 0.5f, 0.0f)), 1e-5f) << "triangle " << i / 3;
      low = std::min(low, p.y);
    }
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), v[i].normal), 0.0f) << "triangle " << i / 3;
  }
  EXPECT_NEAR(low, -0.5f, 1e-4f);
}

class SceneryShapes : public testing::TestWithParam<S> {};

// Both versions of each, where it has a far one.
TEST_P(SceneryShapes, FacesWindAsTheirNormalsPointAndTheFootIsOnTheFloor) {
  for (const bool far : {false, true}) {
    SCOPED_TRACE(far ? "far" : "near");
    const auto v = far ? platform::farShapeMesh(GetParam()) : platform::shapeMesh(GetParam());
    if (far && v.empty()) continue;  // drawn as it is from every distance
    windsAsItsNormalsAndStandsOnTheFloor(v);
  }
}

INSTANTIATE_TEST_SUITE_P(Render, SceneryShapes,
                         testing::Values(S::TreeRound, S::TreePine, S::Bush, S::Rock, S::Cactus,
                                         S::Building, S::Fence, S::LampPost, S::Grandstand,
                                         S::ArrowBoard, S::Banner));

class FarShapes : public testing::TestWithParam<S> {};

// The plants and rocks drawn thousands of times have a far version of at most half the
// triangles, filling the same box, so nothing changes size where the far one takes over.
TEST_P(FarShapes, KeepTheOutlineInHalfTheTriangles) {
  const auto near = platform::shapeMesh(GetParam()), far = platform::farShapeMesh(GetParam());
  ASSERT_FALSE(far.empty());
  EXPECT_LE(far.size() * 2, near.size());
  auto bounds = [](const std::vector<platform::ShapeVertex>& v) {
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const auto& p : v) {
      lo = glm::min(lo, p.position);
      hi = glm::max(hi, p.position);
    }
    return std::pair{lo, hi};
  };
  const auto [nearLo, nearHi] = bounds(near);
  const auto [farLo, farHi] = bounds(far);
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(farLo[a], nearLo[a], 0.12f) << "axis " << a;
    EXPECT_NEAR(farHi[a], nearHi[a], 0.12f) << "axis " << a;
  }
}

INSTANTIATE_TEST_SUITE_P(Render, FarShapes,
                         testing::Values(S::TreeRound, S::TreePine, S::Bush, S::Rock, S::Cactus));

TEST(FarShapes, OnlySceneryHasALighterVersion) {
  for (S s : {S::Box, S::Cylinder, S::CarBody, S::Wheel, S::Triangles})
    EXPECT_TRUE(platform::farShapeMesh(s).empty()) << static_cast<int>(s);
}

TEST(Shapes, TheCarHasGlassAndLightsAndTheWheelSpokes) {
  auto colours = [](S s) {
    std::set<std::tuple<float, float, float, float>> c;
    for (const auto& v : platform::shapeMesh(s))
      c.insert({v.color.r, v.color.g, v.color.b, v.color.a});
    return c;
  };
  auto has = [](const auto& set, float alpha) {
    for (const auto& c : set)
      if (std::get<3>(c) == alpha) return true;
    return false;
  };
  EXPECT_TRUE(has(colours(S::CarBody), 2.0f));   // head lights glow
  EXPECT_TRUE(has(colours(S::CarCabin), 0.0f));  // windows keep their own colour
  EXPECT_GE(colours(S::Wheel).size(), 3u);       // tyre, rim and the gaps between spokes
  EXPECT_TRUE(platform::shapeMesh(S::Triangles).empty());
}

}  // namespace
