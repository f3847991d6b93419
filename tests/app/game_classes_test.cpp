// SPDX-License-Identifier: MIT
// A class is known to the scene loader only when its folder's list names it: every reflected
// class in the game's sources must be found after the lists have run (the test main runs them).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "platform/engine/reflection.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> reflectedClasses(const fs::path& root) {
  static const std::regex reflect(R"(STUNTDRIVE_REFLECT\((\w+)\))");
  std::vector<std::string> names;
  for (const char* folder : {"platform", "state", "frontend", "level", "props", "hooks"}) {
    for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
      if (e.path().extension() != ".cpp") continue;
      std::ifstream in(e.path());
      const std::string text{std::istreambuf_iterator<char>(in), {}};
      for (std::sregex_iterator m(text.begin(), text.end(), reflect), end; m != end; ++m)
        if ((*m)[1] != "Class") names.push_back((*m)[1]);
    }
  }
  return names;
}

TEST(GameClasses, EveryReflectedClassIsInItsFoldersList) {
  const std::vector<std::string> names = reflectedClasses(STUNTDRIVE_SOURCE_DIR);
  ASSERT_GT(names.size(), 50u) << "the sources were not found under " << STUNTDRIVE_SOURCE_DIR;
  for (const std::string& name : names)
    EXPECT_NE(platform::Registry::instance().find(name), nullptr)
        << name << " is reflected but no list registers it";
}

}  // namespace
