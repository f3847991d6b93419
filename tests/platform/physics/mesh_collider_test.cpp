// SPDX-License-Identifier: MIT
// A mesh collider's shape is its own: a scene file that leaves it out gives it the shape and
// size of the renderer on the same object (prefab overrides included), one that states it
// keeps it, and what collides is the collider's shape even where the drawn one differs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene_loader.h"
#include "tests/support/test_world.h"

namespace {

using platform::MeshCollider;
using platform::SceneObject;
using Shape = platform::MeshCollider::Shape;

void write(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

struct FileCase {
  const char* name;
  const char* components;  // the object's components, as a scene file lists them
  Shape shape;
  glm::vec3 size;
};

class MeshColliderFromFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(MeshColliderFromFile, TakesWhatTheFileLeavesOutFromTheRenderer) {
  const FileCase& c = GetParam();
  testing_support::TempDir dir;
  write(dir.path() / "post.json", R"({"name": "Post", "components": [
    {"type": "MeshRenderer", "shape": "cylinder", "size": [1, 3, 1]}, {"type": "MeshCollider"}]})");
  write(dir.path() / "scene.json", std::string(R"({"objects": [{"name": "Thing", "components": )") +
                                       c.components +
                                       R"(}, {"prefab": "post.json", "name": "Tall", "components": [
              {"type": "MeshRenderer", "size": [1, 9, 1]}]}]})");
  platform::World world;
  platform::SceneLibrary lib(dir.path());
  platform::SceneBuild build;
  std::vector<std::string> errors;
  ASSERT_TRUE(lib.buildFile(world, dir.path() / "scene.json", build, errors)) << errors[0];
  world.replaceScene(std::move(build));
  const auto* collider = world.findRoot("Thing")->getComponent<MeshCollider>();
  ASSERT_NE(collider, nullptr);
  EXPECT_EQ(collider->shape, c.shape);
  EXPECT_EQ(collider->size, c.size);
  // A prefab's use that resizes the renderer resizes the collider that follows it.
  const auto* tall = world.findRoot("Tall")->getComponent<MeshCollider>();
  EXPECT_EQ(tall->shape, Shape::Cylinder);
  EXPECT_EQ(tall->size, glm::vec3(1, 9, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Files, MeshColliderFromFile,
    ::testing::Values(
        FileCase{"BothFromTheRenderer",
                 R"([{"type": "MeshCollider"}, {"type": "MeshRenderer", "shape": "ramp",
                     "size": [2, 1, 4]}])",
                 Shape::Ramp,
                 {2, 1, 4}},
        FileCase{"ItsOwnWin",
                 R"([{"type": "MeshRenderer", "shape": "ramp", "size": [2, 1, 4]},
                     {"type": "MeshCollider", "shape": "sphere", "size": [3, 3, 3]}])",
                 Shape::Sphere,
                 {3, 3, 3}},
        FileCase{"OneOwnOneTaken",
                 R"([{"type": "MeshRenderer", "shape": "plane", "size": [8, 1, 8]},
                     {"type": "MeshCollider", "size": [6, 1, 6]}])",
                 Shape::Plane,
                 {6, 1, 6}},
        FileCase{"ACarBodyCollidesAsItsBox",
                 R"([{"type": "MeshRenderer", "shape": "carBody", "size": [2, 1, 4]},
                     {"type": "MeshCollider"}])",
                 Shape::Box,
                 {2, 1, 4}},
        FileCase{"AWheelCollidesAsItsCylinder",
                 R"([{"type": "MeshRenderer", "shape": "wheel"}, {"type": "MeshCollider"}])",
                 Shape::Cylinder,
                 {1, 1, 1}},
        FileCase{"NoRendererAUnitBox", R"([{"type": "MeshCollider"}])", Shape::Box, {1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// A ball dropped on a block drawn a metre high that collides three metres high rests on the
// collider's top.
TEST(MeshColliderShape, WhatCollidesIsTheCollidersShapeNotTheDrawnOne) {
  testing_support::TestWorld w;
  SceneObject& block = w.object("Block");
  auto& drawn = block.addComponent<platform::MeshRenderer>();
  drawn.size = {6, 2, 6};
  auto& solid = block.addComponent<MeshCollider>();
  solid.size = {6, 6, 6};
  SceneObject& ball = w.object("Ball");
  ball.transform().setLocalPosition({0, 6, 0});
  ball.addComponent<platform::SphereCollider>().radius = 0.5f;
  ball.addComponent<platform::Rigidbody>();
  w.seconds(3);
  EXPECT_NEAR(ball.transform().position().y, 3.5f, 0.05f);
}

}  // namespace
