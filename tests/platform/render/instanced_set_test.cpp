// SPDX-License-Identifier: MIT
// Instanced scenery reaches the renderer culled by chunk and then one by one: what is behind
// the camera, beside its view or past a kind's draw distance is left out (except where the
// shadow reaches), the far ones come apart to be drawn lighter, and instances near the edge of
// the drawn disc shrink towards their foot instead of popping.
#include "platform/render/instanced_set.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/render/scenery_instances.h"
#include "tests/support/test_world.h"

namespace {

using platform::InstancedSet;
using platform::MeshRenderer;

// A square field of pines every 10 m, from -500 to 500 m on X and Z, 4 m tall.
std::shared_ptr<InstancedSet> field(float drawDistance = 450.0f) {
  auto set = std::make_shared<InstancedSet>();
  const std::size_t k = set->addKind("pine", MeshRenderer::Shape::TreePine, drawDistance);
  for (int x = -500; x <= 500; x += 10)
    for (int z = -500; z <= 500; z += 10)
      set->add(k,
               glm::scale(glm::translate(glm::mat4(1.0f), {float(x), 2.0f, float(z)}),
                          {2.0f, 4.0f, 2.0f}),
               glm::vec4(0.2f, 0.5f, 0.2f, 1.0f));
  set->finish(64.0f);
  return set;
}

// Every instance a cull sent, near and far.
std::vector<platform::SceneryInstance> sent(const platform::VisibleInstances& v) {
  std::vector<platform::SceneryInstance> all = v.instances;
  all.insert(all.end(), v.far.begin(), v.far.end());
  return all;
}

struct Shot {
  const char* name;
  glm::vec3 eye;
  float yawDegrees;  // 0 looks along +Z, 90 along +X
};

class Culling : public testing::TestWithParam<Shot> {};

// Through the recording renderer, as a window frame of 1280 x 720 would cull it: every
// instance sent lies in front of the camera, inside its field of view (with a margin for the
// tree's size) and within the draw distance; many chunks are culled; an instance straight
// ahead is among those sent; and the near ones are those within the detail distance.
TEST_P(Culling, OnlyChunksInViewAndNearEnoughAreSent) {
  const Shot& shot = GetParam();
  platform::RecordingRenderer recorder;
  platform::RenderSystem system(recorder, 1280, 720);
  testing_support::TestWorld w;
  w.world().addSystem(&system);
  platform::SceneObject& cam = w.object("Cam");
  cam.transform().setLocalPosition(shot.eye);
  cam.transform().setLocalRotation(
      glm::angleAxis(glm::radians(shot.yawDegrees), glm::vec3(0, 1, 0)));
  cam.addComponent<platform::Camera>().fieldOfView = 60.0f;
  const auto set = field();
  w.object("Scenery").addComponent<platform::SceneryInstances>().set = set;
  w.frames(1);

  const auto seen = recorder.lastInstances();
  ASSERT_EQ(seen.size(), 1u);
  const platform::VisibleInstances& v = seen[0];
  EXPECT_GT(v.chunksCulled, v.chunksDrawn);  // most of the field is behind or beside the view
  EXPECT_LT(v.size(), set->instanceCount() / 4);
  const float detail = set->kinds()[0].detailDistance;
  for (const platform::SceneryInstance& in : v.instances)
    EXPECT_LE(glm::length(glm::vec3(in.model[3]) - shot.eye), detail);
  for (const platform::SceneryInstance& in : v.far)
    EXPECT_GT(glm::length(glm::vec3(in.model[3]) - shot.eye), detail);
  EXPECT_FALSE(v.instances.empty());
  EXPECT_FALSE(v.far.empty());
  const glm::vec3 forward = glm::vec3(
      glm::angleAxis(glm::radians(shot.yawDegrees), glm::vec3(0, 1, 0)) * glm::vec4(0, 0, 1, 0));
  // Half the horizontal field of view at 16:9, plus a chunk's width seen from its distance.
  const float halfWide = std::atan(std::tan(glm::radians(30.0f)) * 16.0f / 9.0f);
  bool ahead = false;
  for (const platform::SceneryInstance& in : sent(v)) {
    const glm::vec3 to = glm::vec3(in.model[3]) - shot.eye;
    const glm::vec2 flat(to.x, to.z);
    const float d = glm::length(flat);
    ASSERT_LE(d, 450.0f + 1.0f);
    if (d < 10.0f) continue;  // beside the camera: the tree's size dominates the angle
    const float off =
        std::acos(glm::dot(flat / d, glm::normalize(glm::vec2(forward.x, forward.z))));
    EXPECT_LT(off, halfWide + std::asin(std::min(1.0f, in.radius / d)) + 0.01f)
        << to.x << " " << to.z;
    if (off < 0.05f && d < 200.0f) ahead = true;
  }
  EXPECT_TRUE(ahead);
}

INSTANTIATE_TEST_SUITE_P(Render, Culling,
                         testing::Values(Shot{"alongZ", {0, 3, 0}, 0.0f},
                                         Shot{"backAlongZ", {0, 3, 0}, 180.0f},
                                         Shot{"fromACorner", {-400, 3, -400}, 45.0f},
                                         Shot{"alongX", {100, 3, 50}, 90.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A switched-off component, and a world with no camera, send nothing.
TEST(Culling, NothingIsSentWithoutACameraOrWhileOff) {
  platform::RecordingRenderer recorder;
  platform::RenderSystem system(recorder, 640, 480);
  testing_support::TestWorld w;
  w.world().addSystem(&system);
  auto& scenery = w.object("Scenery").addComponent<platform::SceneryInstances>();
  scenery.set = field();
  w.frames(1);
  EXPECT_TRUE(recorder.lastInstances().empty());
  w.object("Cam").addComponent<platform::Camera>();
  w.frames(1);
  EXPECT_FALSE(recorder.lastInstances().empty());
  scenery.setEnabled(false);
  w.frames(1);
  EXPECT_TRUE(recorder.lastInstances().empty());
}

// Over the last stretch before the draw distance an instance shrinks about its foot, whose
// height stays; nearer than that it is sent as it was made.
TEST(Culling, FarInstancesShrinkTowardsTheirFootAndNearOnesKeepTheirSize) {
  const auto set = field(200.0f);
  const glm::mat4 viewProj = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 2000.0f) *
                             glm::lookAt(glm::vec3(0, 2, -500), glm::vec3(0, 2, 0), {0, 1, 0});
  std::vector<platform::VisibleInstances> out;
  platform::cullInstances(*set, viewProj, {0, 2, -500}, out);
  ASSERT_EQ(out.size(), 1u);
  bool shrunk = false, whole = false;
  for (const platform::SceneryInstance& in : sent(out[0])) {
    const float d = glm::length(glm::vec3(in.model[3]) - glm::vec3(0, 2, -500));
    const float height = glm::length(glm::vec3(in.model[1]));
    const float foot = in.model[3].y - 0.5f * height;
    EXPECT_NEAR(foot, 0.0f, 1e-3f);
    if (d < 150.0f - 5.0f) {
      EXPECT_FLOAT_EQ(height, 4.0f);
      whole = true;
    } else if (d > 160.0f) {
      EXPECT_LT(height, 4.0f);
      shrunk = true;
    }
  }
  EXPECT_TRUE(shrunk);
  EXPECT_TRUE(whole);
}

// Where the sun's shadow reaches beside the view, instances the camera does not see are sent
// all the same (they cast into the view); without that sphere none behind the camera is.
TEST(Culling, InstancesUnseenButWhereTheShadowReachesAreKept) {
  const auto set = field();
  const glm::vec3 eye(0, 2, -10);
  const glm::mat4 viewProj = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 2000.0f) *
                             glm::lookAt(eye, eye + glm::vec3(0, 0, 1), {0, 1, 0});
  const platform::KeepSphere keep{{5, 2, -35}, 15.0f};
  auto behind = [&](const std::vector<platform::VisibleInstances>& out) {
    int n = 0;
    for (const platform::SceneryInstance& in : sent(out.at(0))) {
      const glm::vec3 p(in.model[3]);
      if (p.z >= eye.z - in.radius) continue;
      EXPECT_LE(glm::length(p - keep.centre), keep.radius + in.radius);
      ++n;
    }
    return n;
  };
  std::vector<platform::VisibleInstances> with, without;
  platform::cullInstances(*set, viewProj, eye, with, keep);
  platform::cullInstances(*set, viewProj, eye, without);
  EXPECT_GT(behind(with), 0);
  EXPECT_EQ(behind(without), 0);
}

}  // namespace
