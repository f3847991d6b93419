// SPDX-License-Identifier: MIT
// Nothing in the menu sits on anything else unless one is meant to sit on the other, and
// nothing (a panel's card included) is cut off at the window's edge: the main panel and every
// panel the menu's words and buttons open, at three window sizes; the main
// menu shows one coin balance; and the show car on the main menu is left in view, not hidden
// behind the buttons. (The garage has its own walk in garage_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/input/recording_input.h"
#include "platform/render/draw_list.h"
#include "platform/ui/settings_menu.h"
#include "platform/ui/text.h"
#include "state/save_keys.h"
#include "tests/frontend/menu_fixture.h"
#include "tests/support/ui_overlap.h"

namespace {

using testing_support::SeenWidget;
using testing_support::underPath;

struct Opened {
  const char* what;
  std::function<void(MenuScene&)> open;
};

const Opened kPanels[] = {
    {"main", [](MenuScene&) {}},
    {"garage to modes", [](MenuScene& m) { m.say("play"), m.say("select"); }},
    {"levels", [](MenuScene& m) { m.say("play"), m.say("select"), m.say("freemode"); }},
    {"levels with records and medals",
     [](MenuScene& m) {
       m.w.save().set(keys::levels, 20);
       for (int level = 1; level <= 20; ++level)
         m.w.save().runs().offer(level, 1, {123456, {}, {}, level % 4});
       m.say("play"), m.say("select"), m.say("freemode");
     }},
    {"quit", [](MenuScene& m) { m.say("exit"); }},
    {"settings", [](MenuScene& m) { m.say("setting"); }},
    {"missions", [](MenuScene& m) { m.say("missions"); }},
    {"free coins", [](MenuScene& m) { m.menu->FreeCoins_Btn(); }},
    {"popup", [](MenuScene& m) { m.menu->POpupshow(); }},
    {"more settings",
     [](MenuScene& m) {
       m.say("setting");
       m.w.at("DesktopSettings").getComponent<platform::SettingsMenu>()->Open();
     }},
    {"controls",
     [](MenuScene& m) {
       m.say("setting");
       m.w.at("DesktopSettings").getComponent<platform::SettingsMenu>()->ShowControls();
     }},
};

// A panel of its own (a child of the menu canvas other than the top bar, or a desktop screen).
std::string panelOf(const std::string& path) {
  for (const char* root : {"Menu/", "DesktopSettings/"}) {
    if (path.rfind(root, 0) != 0) continue;
    const std::size_t end = path.find('/', std::string(root).size());
    const std::string panel = path.substr(0, end);
    return panel == "Menu/TopBar" ? "" : panel;
  }
  return "";
}

class MenuLayout : public MenuScene,
                   public testing::WithParamInterface<std::tuple<int, glm::vec2>> {
 protected:
  platform::RecordingInput rec;
  void SetUp() override {}
};

// "Menu/LevelPanel/Lock12/Label" -> "12", for a lock's level; "" for anything else.
std::string lockedLevel(const std::string& path) {
  const std::string lock = "Menu/LevelPanel/Lock";
  if (path.rfind(lock, 0) != 0) return "";
  return path.substr(lock.size(), path.find('/', lock.size()) - lock.size());
}

// Meant to: a panel, which dims the whole screen, over what it opened over (the top bar, the
// main panel under the missions), and a locked level's lock over that level's button.
bool meantInMenu(const SeenWidget& top, const SeenWidget& under) {
  const std::string a = panelOf(top.path), b = panelOf(under.path);
  if (!a.empty() && a != "Menu/MainPanel" && a != b) return true;
  const std::string level = lockedLevel(top.path);
  return !level.empty() && underPath(under.path, "Menu/LevelPanel/Level" + level);
}

TEST_P(MenuLayout, NothingSitsOnAnythingElseOrLeavesTheWindow) {
  const auto& [index, size] = GetParam();
  const Opened& o = kPanels[index];
  w.host().inputSystem().setBackend(&rec);
  rec.resize(size);
  startMenu();
  o.open(*this);
  w.frames(2);
  for (const std::string& bad : testing_support::overlaps(w.world(), meantInMenu))
    ADD_FAILURE() << o.what << " at " << size.x << "x" << size.y << ": " << bad;
  for (const std::string& cut : testing_support::offWindow(w.world(), size))
    ADD_FAILURE() << o.what << " at " << size.x << "x" << size.y << ": " << cut;
}

INSTANTIATE_TEST_SUITE_P(Panels, MenuLayout,
                         testing::Combine(testing::Range(0, static_cast<int>(std::size(kPanels))),
                                          testing::Values(glm::vec2{1280, 720},
                                                          glm::vec2{1920, 1080},
                                                          glm::vec2{800, 600})));

class MainMenuView : public MenuScene, public testing::WithParamInterface<glm::vec2> {
 protected:
  platform::RecordingInput rec;
  void SetUp() override {
    w.host().inputSystem().setBackend(&rec);
    rec.resize(GetParam());
    startMenu();
    w.frames(2);
  }
};

TEST_P(MainMenuView, ShowsOneCoinBalance) {
  w.save().set("coins", 4321);
  w.frames(1);
  int shownBalances = 0;
  for (const SeenWidget& s : testing_support::visibleWidgets(w.world())) {
    const auto* t = s.object->getComponent<platform::Text>();
    shownBalances += t && t->text == "4321";
  }
  EXPECT_EQ(shownBalances, 1);
}

// The show car's outline on screen, from the corners of the meshes of the model on show: window
// pixels from the top left, as the widgets' rectangles are.
platform::Widget::Rect carOnScreen(platform::World& world, const platform::SceneObject& show,
                                   glm::vec2 window) {
  const platform::DrawList list = platform::buildDrawList(world);
  const glm::mat4 viewProjection = list.camera.projection(window.x / window.y) * list.camera.view();
  std::vector<platform::ObjectId> car;
  std::function<void(const platform::SceneObject&)> collect = [&](const platform::SceneObject& o) {
    car.push_back(o.id());
    for (const auto& c : o.children()) collect(*c);
  };
  for (const auto& model : show.children())
    if (model->name().rfind("Car", 0) == 0 && model->activeInHierarchy()) collect(*model);
  platform::Widget::Rect r{glm::vec2(1e9f), glm::vec2(-1e9f)};
  for (const platform::DrawMesh& m : list.meshes) {
    if (std::find(car.begin(), car.end(), m.object) == car.end()) continue;
    for (int c = 0; c < 8; ++c) {
      const glm::vec4 corner{c & 1 ? 0.5f : -0.5f, c & 2 ? 0.5f : -0.5f, c & 4 ? 0.5f : -0.5f,
                             1.0f};
      const glm::vec4 clip = viewProjection * m.model * corner;
      const glm::vec2 ndc = glm::vec2(clip) / clip.w;
      const glm::vec2 up = (ndc * 0.5f + 0.5f) * window;
      const glm::vec2 px{up.x, window.y - up.y};
      r.min = glm::min(r.min, px);
      r.max = glm::max(r.max, px);
    }
  }
  return r;
}

TEST_P(MainMenuView, TheShowCarIsInViewAndNoButtonCoversIt) {
  const glm::vec2 window = GetParam();
  const platform::Widget::Rect car = carOnScreen(w.world(), w.at("MainMenuLive/ShowCar"), window);
  ASSERT_LT(car.min.x, car.max.x) << "no show car drawn";
  EXPECT_GE(car.min.x, 0.0f);
  EXPECT_GE(car.min.y, 0.0f);
  EXPECT_LE(car.max.x, window.x);
  EXPECT_LE(car.max.y, window.y);
  for (const SeenWidget& s : testing_support::visibleWidgets(w.world())) {
    if (!underPath(s.path, "Menu/MainPanel") || s.path == "Menu/MainPanel") continue;
    const bool apart = s.rect.max.x <= car.min.x || s.rect.min.x >= car.max.x ||
                       s.rect.max.y <= car.min.y || s.rect.min.y >= car.max.y;
    EXPECT_TRUE(apart) << s.path << " covers the show car at " << window.x << "x" << window.y;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MainMenuView,
                         testing::Values(glm::vec2{1280, 720}, glm::vec2{1920, 1080},
                                         glm::vec2{800, 600}));

}  // namespace
