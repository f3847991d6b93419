// SPDX-License-Identifier: MIT
// The level scene's loaded object trees against the trees written down in level_trees/: every
// object's name, tag, active flag and local pose, and every component with each of its scene
// fields. Reworking how levels are expanded must not move, rename or re-colour a thing a player
// or a behaviour sees.
//
// After a change that is meant to alter the trees, write them again with
//   STUNTDRIVE_WRITE_TREES=1 build/default/tests/platform/scene/level_tree_test
// and read the diff before committing it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/reflection.h"
#include "platform/scene/scene_loader.h"
#include "state/selection.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;
using platform::Component;
using platform::FieldKind;
using platform::SceneObject;

// Numbers to the millimetre (poses, sizes, colours): the comparison below then allows for a
// last-digit flip, so composing a pose in another order does not count as a change.
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  std::string s = buf;
  if (s == "-0.000") s = "0.000";
  return s;
}

std::string nums(const float* v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? "," : "") + num(v[i]);
  return s;
}

std::string value(Component& c, const platform::FieldInfo& f) {
  switch (f.kind) {
    case FieldKind::Float:
      return num(*static_cast<float*>(f.address(c)));
    case FieldKind::Double:
      return num(*static_cast<double*>(f.address(c)));
    case FieldKind::Vec2:
      return nums(&static_cast<glm::vec2*>(f.address(c))->x, 2);
    case FieldKind::Vec3:
      return nums(&static_cast<glm::vec3*>(f.address(c))->x, 3);
    case FieldKind::Vec4:
      return nums(&static_cast<glm::vec4*>(f.address(c))->x, 4);
    case FieldKind::Quat: {
      glm::quat q = *static_cast<glm::quat*>(f.address(c));
      if (q.w < 0) q = -q;
      return nums(&q.x, 4);
    }
    case FieldKind::FloatList: {
      std::string s;
      for (float v : *static_cast<std::vector<float>*>(f.address(c)))
        s += (s.empty() ? "" : ",") + num(v);
      return s;
    }
    default:
      return platform::fieldText(c, f);
  }
}

void describe(SceneObject& o, int depth, std::ostream& out, bool children = true) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  const auto& t = o.transform();
  glm::quat q = t.localRotation();
  if (q.w < 0) q = -q;  // q and -q are the same turn
  out << indent << o.name() << " tag=" << o.tag() << " active=" << o.activeSelf()
      << " pos=" << nums(&t.localPosition().x, 3) << " rot=" << nums(&q.x, 4)
      << " scale=" << nums(&t.localScale().x, 3) << "\n";
  for (const auto& c : o.components()) {
    const platform::ClassInfo* info = platform::Registry::instance().find(typeid(*c));
    out << indent << "  [" << (info ? info->name : "?") << "] enabled=" << c->enabled();
    if (info)
      for (const platform::FieldInfo& f : info->fields) out << " " << f.name << "=" << value(*c, f);
    out << "\n";
  }
  if (children)
    for (const auto& ch : o.children()) describe(*ch, depth + 1, out);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

bool sameNumbers(const std::string& a, const std::string& b) {
  std::istringstream ia(a), ib(b);
  std::string na, nb;
  while (true) {
    const bool ga = static_cast<bool>(std::getline(ia, na, ',')),
               gb = static_cast<bool>(std::getline(ib, nb, ','));
    if (ga != gb) return false;
    if (!ga) return true;
    char* ea = nullptr;
    char* eb = nullptr;
    const double va = std::strtod(na.c_str(), &ea), vb = std::strtod(nb.c_str(), &eb);
    if (na.empty() || nb.empty() || *ea || *eb || std::abs(va - vb) > 0.0025) return false;
  }
}

// Same words, numbers within two thousandths.
bool sameLine(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::istringstream ia(a), ib(b);
  std::string wa, wb;
  while (true) {
    const bool ga = static_cast<bool>(ia >> wa), gb = static_cast<bool>(ib >> wb);
    if (ga != gb) return false;
    if (!ga) return true;
    if (wa == wb) continue;
    // "pos=1.000,2.000" against "pos=1.001,2.000": the same key, then numbers
    const auto ka = wa.find('='), kb = wb.find('=');
    const std::string pa = ka == std::string::npos ? "" : wa.substr(0, ka + 1);
    const std::string pb = kb == std::string::npos ? "" : wb.substr(0, kb + 1);
    if (pa != pb || !sameNumbers(wa.substr(pa.size()), wb.substr(pb.size()))) return false;
  }
}

fs::path treesDir() { return fs::path(STUNTDRIVE_TREES_DIR); }

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The tree against the one written down under that name; a failure names the first line that
// differs.
void expectWrittenDown(const std::string& name, const std::string& text) {
  const fs::path file = treesDir() / (name + ".txt");
  SCOPED_TRACE(file.string());
  ASSERT_TRUE(fs::exists(file)) << "no tree written down for " << name;
  const std::vector<std::string> want = lines(readFile(file)), got = lines(text);
  std::size_t i = 0;
  while (i < want.size() && i < got.size() && sameLine(want[i], got[i])) ++i;
  if (i < want.size() || i < got.size())
    ADD_FAILURE() << name << " differs from line " << i + 1
                  << ":\n  written down: " << (i < want.size() ? want[i] : "(end)")
                  << "\n  loaded:       " << (i < got.size() ? got[i] : "(end)");
}

TEST(LevelTrees, EveryRootOfTheLevelSceneLoadsAsWrittenDown) {
  testing_support::TestWorld w;
  MainMenuSelection::levelNo = 0;  // no level chosen: every root is expanded
  platform::SceneBuild build;
  std::vector<std::string> errors;
  ASSERT_TRUE(w.host().scenes().build(w.world(), 2, build, errors))
      << (errors.empty() ? "" : errors.front());
  // Each level root in a file of its own, the rest of the scene in one more.
  std::vector<std::pair<std::string, std::string>> trees;
  std::ostringstream rest;
  for (const auto& root : build.roots) {
    const bool levels = root->name() == "LevelSeletion";
    describe(*root, 0, rest, !levels);
    if (levels)
      for (const auto& level : root->children()) {
        std::ostringstream one;
        describe(*level, 0, one);
        trees.emplace_back(level->name(), one.str());
      }
  }
  trees.emplace_back("Scene", rest.str());
  ASSERT_EQ(trees.size(), 21u) << "the level scene holds twenty level roots";

  const bool write = std::getenv("STUNTDRIVE_WRITE_TREES") != nullptr;
  for (const auto& [name, text] : trees) {
    const fs::path file = treesDir() / (name + ".txt");
    if (write) {
      std::ofstream(file, std::ios::binary) << text;
      continue;
    }
    expectWrittenDown(name, text);
  }
  if (write) GTEST_SKIP() << "trees written to " << treesDir();
}

// A level chosen as the menu chooses it: its root alone is expanded, to the same tree as when
// the scene is loaded whole, and the other roots stand in empty.
TEST(LevelTrees, TheChosenLevelAloneIsExpandedAsWrittenDown) {
  testing_support::TestWorld w;
  for (int n = 1; n <= 20; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    MainMenuSelection::levelNo = n;
    platform::SceneBuild build;
    std::vector<std::string> errors;
    ASSERT_TRUE(w.host().scenes().build(w.world(), 2, build, errors))
        << (errors.empty() ? "" : errors.front());
    SceneObject* levels = nullptr;
    for (const auto& root : build.roots)
      if (root->name() == "LevelSeletion") levels = root.get();
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->childCount(), 20u);
    for (int k = 1; k <= 20; ++k) {
      SceneObject& level = *levels->child(static_cast<std::size_t>(k - 1));
      if (k != n) {
        EXPECT_EQ(level.childCount() + level.components().size(), 0u) << level.name();
        continue;
      }
      std::ostringstream one;
      describe(level, 0, one);
      expectWrittenDown(level.name(), one.str());
    }
  }
  MainMenuSelection::levelNo = 0;
}

}  // namespace
