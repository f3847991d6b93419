// SPDX-License-Identifier: MIT
// The textures the scenes and the road's surfaces ask for by name are made, each under its own
// name: a name with no layer leaves that surface a flat colour without any message.
#include "platform/render/procedural_textures.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ProceduralTextures, EveryNamedTextureIsMadeUnderItsName) {
  const auto made = platform::makeProceduralTextures();
  std::set<std::string> names;
  for (const char* name : {"asphalt", "kerb", "grass", "checker", "metal", "water", "sky", "tarmac",
                           "stripes", "planks"}) {
    SCOPED_TRACE(name);
    const int i = platform::proceduralTextureIndex(name);
    ASSERT_GE(i, 0);
    ASSERT_LT(static_cast<std::size_t>(i), made.size());
    EXPECT_EQ(made[static_cast<std::size_t>(i)].name, name);
    EXPECT_EQ(made[static_cast<std::size_t>(i)].rgba.size(),
              static_cast<std::size_t>(platform::kTextureSize * platform::kTextureSize * 4));
    names.insert(name);
  }
  EXPECT_EQ(made.size(), names.size());
  EXPECT_EQ(platform::proceduralTextureIndex("marble"), -1);
}

}  // namespace
