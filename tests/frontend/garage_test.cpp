// SPDX-License-Identifier: MIT
// The garage on the real menu scene: the car shown, browsing both ways, buying, the messages
// and the sliding display.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "frontend/main_menu.h"
#include "level/car_selection.h"
#include "platform/engine/transform.h"
#include "platform/input/recording_input.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/pointer.h"
#include "platform/ui/text.h"
#include "platform/ui/widget.h"
#include "platform/vehiclekit/car_controller.h"
#include "platform/vehiclekit/car_figures.h"
#include "state/save_keys.h"
#include "tests/frontend/menu_fixture.h"
#include "tests/support/ui_overlap.h"

namespace {

struct Garage : MenuScene {
  void SetUp() override {
    MenuScene::SetUp();
    say("play");
  }
  int shownCar() {
    const std::array<MainMenu::Object*, 4> cars{&menu->car1, &menu->car2, &menu->car3, &menu->car4};
    int n = 0;
    for (int i = 0; i < 4; ++i)
      if ((*cars[i])->activeSelf()) {
        EXPECT_EQ(n, 0) << "one car at a time";
        n = i + 1;
      }
    return n;
  }
  int shownStats() {
    const std::array<MainMenu::Object*, 5> s{&menu->progress_2, &menu->progress_3,
                                             &menu->progress_4, &menu->progress_5,
                                             &menu->progress_6};
    int n = 0;
    for (int i = 0; i < 5; ++i)
      if ((*s[i])->activeSelf()) n = i + 2;
    return n;
  }
  glm::vec3 pos(const MainMenu::Object& o) { return o->transform().position(); }
};

TEST_F(Garage, OpensOnCarOneWithAnEmptyPrice) {
  EXPECT_EQ(shownCar(), 1);
  EXPECT_EQ(shownStats(), 0);
  EXPECT_EQ(menu->CoinsCars->text, "");
}

struct BrowseCase {
  int from;
  bool forward;
  int to;
  const char* price;
};

class Browse : public Garage, public testing::WithParamInterface<BrowseCase> {};

TEST_P(Browse, WrapsAndShowsTheCarItsStatsAndPrice) {
  const BrowseCase& c = GetParam();
  MainMenu::carNumber = c.from;
  const int own = ownSounds();
  c.forward ? menu->CarNumberIncrease() : menu->CarNumberDecrease();
  EXPECT_EQ(ownSounds() - own, 1);
  EXPECT_EQ(MainMenu::carNumber, c.to);
  EXPECT_EQ(shownCar(), c.to);
  EXPECT_EQ(shownStats(), c.to == 1 ? 0 : c.to);
  EXPECT_EQ(menu->CoinsCars->text, c.price);
}

INSTANTIATE_TEST_SUITE_P(
    BothWays, Browse,
    testing::Values(BrowseCase{1, true, 2, "5000$"}, BrowseCase{2, true, 3, "8000$"},
                    BrowseCase{3, true, 4, "12000$"}, BrowseCase{4, true, 1, ""},
                    BrowseCase{1, false, 4, "12000$"}, BrowseCase{4, false, 3, "8000$"},
                    BrowseCase{2, false, 1, ""}));

TEST_F(Garage, OwnedCarShowsNoPriceAndItsOfferIsHidden) {
  w.save().set(keys::car2, 1);
  MainMenu::carNumber = 2;
  menu->CarNumberIncrease();
  EXPECT_EQ(shownCar(), 3);
  EXPECT_EQ(menu->CoinsCars->text, "");
  EXPECT_FALSE(menu->purchase2->activeSelf());
  EXPECT_TRUE(menu->purchase1->activeSelf()) << "other offers keep their state";
}

struct BuyCase {
  int car;
  int coins;
  bool bought;
  const char* key;
};

class Buy : public Garage, public testing::WithParamInterface<BuyCase> {};

TEST_P(Buy, ExactlyThePriceBuysOneCoinShortDoesNot) {
  const BuyCase& c = GetParam();
  w.save().set(keys::coins, c.coins);
  MainMenu::carNumber = c.car - 1;
  menu->CarNumberIncrease();
  const std::array<MainMenu::Object*, 3> offers{&menu->purchase1, &menu->purchase2,
                                                &menu->purchase3};
  const std::string price = menu->CoinsCars->text;
  menu->BuyMethod();
  const int price_ = std::stoi(price);
  EXPECT_EQ(key(keys::coins), c.bought ? c.coins - price_ : c.coins);
  EXPECT_EQ(key(c.key), c.bought ? 1 : 0);
  EXPECT_EQ((*offers[c.car - 2])->activeSelf(), !c.bought);
  EXPECT_EQ(menu->CoinsCars->text, c.bought ? "" : price);
  EXPECT_EQ(menu->successMsg->activeSelf(), c.bought);
  EXPECT_EQ(menu->notEnoughMsg->activeSelf(), !c.bought);
  w.seconds(1.9);
  EXPECT_EQ(menu->successMsg->activeSelf() || menu->notEnoughMsg->activeSelf(), true);
  w.seconds(0.2);
  EXPECT_FALSE(menu->successMsg->activeSelf());
  EXPECT_FALSE(menu->notEnoughMsg->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Prices, Buy,
    testing::Values(BuyCase{2, 5000, true, keys::car1}, BuyCase{2, 4999, false, keys::car1},
                    BuyCase{3, 8000, true, keys::car2}, BuyCase{3, 7999, false, keys::car2},
                    BuyCase{4, 20000, true, keys::car3}, BuyCase{4, 11999, false, keys::car3}));

TEST_F(Garage, BuyingCarOneOnlyPlaysTheSound) {
  w.save().set(keys::coins, 100000);
  const int own = ownSounds();
  menu->BuyMethod();
  EXPECT_EQ(ownSounds() - own, 1);
  EXPECT_EQ(key(keys::coins), 100000);
  EXPECT_FALSE(menu->successMsg->activeSelf());
  EXPECT_FALSE(menu->notEnoughMsg->activeSelf());
}

TEST_F(Garage, TwoFailedPressesOneSecondApartHideTheMessageTwoSecondsAfterTheFirst) {
  w.save().set(keys::coins, 10);
  menu->CarNumberIncrease();
  menu->BuyMethod();
  w.seconds(1);
  menu->BuyMethod();
  w.seconds(1.05);
  EXPECT_FALSE(menu->notEnoughMsg->activeSelf());
  w.seconds(1.05);
  EXPECT_FALSE(menu->notEnoughMsg->activeSelf());
}

TEST_F(Garage, ShownModelStartsAtTheSideItCameFromAndGlidesToTheMiddle) {
  const glm::vec3 mid = pos(menu->MidPoint);
  for (bool forward : {true, false}) {
    forward ? menu->CarNumberIncrease() : menu->CarNumberDecrease();
    const MainMenu::Object& car = MainMenu::carNumber == 2 ? menu->car2 : menu->car1;
    const glm::vec3 start = pos(forward ? menu->rightPos : menu->leftPos);
    EXPECT_NEAR(glm::length(pos(car) - start), 0.0f, 1e-4f);
    w.frames(1);
    // One fifth of the way each frame, whatever the frame time.
    EXPECT_NEAR(glm::length(pos(car) - platform::lerp(start, mid, 0.2f)), 0.0f, 1e-4f);
    w.frames(60);
    EXPECT_LT(glm::length(pos(car) - mid), 1e-3f);
  }
}

TEST_F(Garage, OfferOfAnUnownedCarCoversTheSelectButton) {
  const glm::vec2 select =
      platform::widgetCentre(*w.at("Menu/GaragePanel/Select").getComponent<platform::Widget>());
  EXPECT_EQ(platform::buttonAt(w.world(), select),
            w.at("Menu/GaragePanel/Select").getComponent<platform::Button>());
  menu->CarNumberIncrease();
  EXPECT_EQ(platform::buttonAt(w.world(), select),
            menu->purchase1->getComponent<platform::Button>());
  w.save().set(keys::coins, 5000);
  platform::buttonAt(w.world(), select)->tap();
  EXPECT_EQ(key(keys::car1), 1);
  EXPECT_EQ(platform::buttonAt(w.world(), select),
            w.at("Menu/GaragePanel/Select").getComponent<platform::Button>());
}

// Every drawn part under `root` by its path from there: shape, size, place and paint, to the
// millimetre (and the colour to a thousandth). The brake lamps and tyres are left unpainted
// here: the driving car's are coloured by its vehicle kit and material as it drives.
using Parts = std::map<std::string, std::array<int, 14>>;
void partsOf(const platform::SceneObject& o, const std::string& path, Parts& out) {
  auto mm = [](float v) { return static_cast<int>(std::lround(v * 1000.0f)); };
  if (const auto* mesh = o.getComponent<platform::MeshRenderer>()) {
    const glm::vec3 p = o.transform().localPosition(), s = mesh->size;
    const glm::quat q = o.transform().localRotation();
    const bool kitColoured = o.name() == "BrakeLights" || o.name() == "Tyre";
    const glm::vec4 c = kitColoured ? glm::vec4(0.0f) : mesh->drawnColor();
    out[path] = {static_cast<int>(mesh->shape),
                 mm(s.x),
                 mm(s.y),
                 mm(s.z),
                 mm(p.x),
                 mm(p.y),
                 mm(p.z),
                 mm(q.x),
                 mm(q.y),
                 mm(q.z),
                 mm(c.r),
                 mm(c.g),
                 mm(c.b),
                 mm(c.a)};
  }
  for (const auto& ch : o.children()) partsOf(*ch, path + "/" + ch->name(), out);
}

// The car on the turntable is the car that is sold: the same body, cabin, lamps, wheels, rims
// and small parts, in the same paint, as the car the levels drive (whose paint is its
// prefab's: the level scene does not repaint cars 1 to 4).
TEST_F(Garage, EachShownCarIsTheModelThatDrives) {
  for (int car = 1; car <= 4; ++car) {
    Parts shown, driven;
    partsOf(w.at("CarSelectionLive/car" + std::to_string(car) + "/Model"), "", shown);
    partsOf(w.at("CarSpecs/Car" + std::to_string(car)), "", driven);
    EXPECT_FALSE(shown.empty()) << "car " << car;
    EXPECT_EQ(shown, driven) << "car " << car;
  }
}

// The main menu's podium shows the chosen car, as the garage and the levels draw it; the first
// menu of a run shows car 1.
TEST_F(MenuScene, ThePodiumShowsTheChosenCarsModel) {
  EXPECT_TRUE(w.at("MainMenuLive/ShowCar/Car1").activeSelf());
  for (int car : {3, 2, 4, 1}) {
    MainMenu::carNumber = car;
    w.frames(1);
    for (int other = 1; other <= 4; ++other)
      EXPECT_EQ(w.at("MainMenuLive/ShowCar/Car" + std::to_string(other)).activeSelf(), other == car)
          << "car " << car << " chosen, car " << other;
    Parts shown, driven;
    partsOf(w.at("MainMenuLive/ShowCar/Car" + std::to_string(car)), "", shown);
    partsOf(w.at("CarSpecs/Car" + std::to_string(car)), "", driven);
    EXPECT_EQ(shown, driven) << "car " << car;
  }
}

}  // namespace

namespace {

// The garage's line of figures is the chosen car's, as the level drives that car: browsing
// through the four shows four lines, and each agrees with the car the level scene builds.
TEST_F(Garage, FiguresAreThoseOfTheCarTheLevelDrives) {
  const auto& figures = w.at("Menu/GaragePanel/Figures").getComponent<platform::Text>()->text;
  std::array<std::string, 4> shown;
  for (int n = 1; n <= 4; ++n) {
    w.frames(1);
    shown[n - 1] = figures;
    menu->CarNumberIncrease();
  }
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE("car " + std::to_string(n));
    for (int m = 1; m < n; ++m) EXPECT_NE(shown[n - 1], shown[m - 1]);
    MainMenu::carNumber = n;
    MainMenuSelection::levelNo = 1;
    w.start(2);
    w.frames(1);
    const auto* car = CarSelection::Instance->myCar.get();
    ASSERT_NE(car, nullptr);
    const auto* body = car->object().getComponent<platform::Rigidbody>();
    const platform::CarFigures f = platform::carFigures(*car, body->mass, body->drag);
    char top[32], accel[32];
    std::snprintf(top, sizeof top, "TOP %.0f km/h", f.topSpeed);
    std::snprintf(accel, sizeof accel, "0-80 km/h %.1f s", f.zeroTo80);
    EXPECT_NE(shown[n - 1].find(top), std::string::npos) << shown[n - 1];
    EXPECT_NE(shown[n - 1].find(accel), std::string::npos) << shown[n - 1];
  }
}

}  // namespace

namespace {

// Nothing in the garage sits on anything else or leaves the window, for each car on show (none
// owned, so each dear car shows its price and its BUY offer), at three window sizes. The offer is
// meant to sit on DRIVE THIS CAR, which a car not yet bought cannot do, but only covering it whole.
class GarageLayout : public Garage, public testing::WithParamInterface<glm::vec2> {
 protected:
  platform::RecordingInput rec;
};

TEST_P(GarageLayout, NothingSitsOnAnythingElseOrLeavesTheWindow) {
  const glm::vec2 size = GetParam();
  w.host().inputSystem().setBackend(&rec);
  rec.resize(size);
  for (int n = 1; n <= 4; ++n) {
    w.frames(2);
    // The rectangles of the buttons themselves, for the offers and their labels alike.
    std::map<std::string, platform::Widget::Rect> buttons;
    for (const auto& seen : testing_support::visibleWidgets(w.world()))
      buttons[seen.path] = seen.rect;
    const std::string selectPath = "Menu/GaragePanel/Select";
    const auto offerCovers = [&](const testing_support::SeenWidget& top,
                                 const testing_support::SeenWidget& under) {
      const std::size_t at = top.path.find("/purchase");
      if (at == std::string::npos || !testing_support::underPath(under.path, selectPath))
        return false;
      const platform::Widget::Rect o = buttons[top.path.substr(0, top.path.find('/', at + 1))];
      const platform::Widget::Rect s = buttons[selectPath];
      return o.min.x <= s.min.x + 0.5f && o.min.y <= s.min.y + 0.5f && o.max.x >= s.max.x - 0.5f &&
             o.max.y >= s.max.y - 0.5f;
    };
    for (const std::string& o : testing_support::overlaps(w.world(), offerCovers))
      ADD_FAILURE() << "car " << n << " at " << size.x << "x" << size.y << ": " << o;
    for (const std::string& cut : testing_support::offWindow(w.world(), size))
      ADD_FAILURE() << "car " << n << " at " << size.x << "x" << size.y << ": " << cut;
    menu->CarNumberIncrease();
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, GarageLayout,
                         testing::Values(glm::vec2{1280, 720}, glm::vec2{1920, 1080},
                                         glm::vec2{800, 600}));

}  // namespace
