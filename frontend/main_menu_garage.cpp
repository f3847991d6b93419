// SPDX-License-Identifier: MIT
// The garage: the car shown on the sliding display, browsing, and buying with coins.
//
// Ownership keys are offset by one from the car numbers ("car1" records car 2). Buying does not
// read the key: the buy offer is hidden once the car is owned.
#include <array>
#include <string>

#include "frontend/main_menu.h"
#include "platform/engine/transform.h"
#include "platform/save/save_store.h"
#include "platform/ui/text.h"
#include "state/save_keys.h"

namespace {

struct ForSale {
  const char* key;
  std::int32_t price;
  const char* priceText;
};
// Cars 2, 3 and 4.
constexpr std::array<ForSale, 3> kForSale{{
    {keys::car1, 5000, "5000$"},
    {keys::car2, 8000, "8000$"},
    {keys::car3, 12000, "12000$"},
}};

constexpr float kSlide = 0.2f;  // share of the remaining distance covered each frame

void show(const MainMenu::Object& o, bool on) {
  if (o) o->setActive(on);
}

void setText(const MainMenu::TextRef& t, const std::string& s) {
  if (t) t->text = s;
}

}  // namespace

void MainMenu::SelectCar() {
  const std::array<const Object*, 4> cars{&car1, &car2, &car3, &car4};
  // Stats objects of cars 2 to 6; 5 and 6 have no car and are always hidden.
  const std::array<const Object*, 5> stats{&progress_2, &progress_3, &progress_4, &progress_5,
                                           &progress_6};
  const std::array<const Object*, 3> offers{&purchase1, &purchase2, &purchase3};
  const int n = carNumber;
  for (int i = 0; i < 4; ++i) show(*cars[i], i + 1 == n);
  for (int i = 0; i < 5; ++i) show(*stats[i], i + 2 == n);
  if (n < 2 || n > 4) {
    setText(CoinsCars, "");
    return;
  }
  const ForSale& car = kForSale[n - 2];
  if (save().get(car.key) == 1) {
    setText(CoinsCars, "");
    show(*offers[n - 2], false);
  } else {
    setText(CoinsCars, car.priceText);
  }
}

void MainMenu::CarNumberIncrease() {
  playOwnSound();
  if (carNumber >= 1 && carNumber <= 4 && ++carNumber == 5) carNumber = 1;
  SelectCar();
  if (rightPos)
    for (const Object* c : {&car1, &car2, &car3, &car4})
      if (*c) (*c)->transform().setPosition(rightPos->transform().position());
}

void MainMenu::CarNumberDecrease() {
  playOwnSound();
  if (carNumber >= 1 && carNumber <= 4 && --carNumber == 0) carNumber = 4;
  SelectCar();
  if (leftPos)
    for (const Object* c : {&car1, &car2, &car3, &car4})
      if (*c) (*c)->transform().setPosition(leftPos->transform().position());
}

void MainMenu::BuyMethod() {
  playOwnSound();
  const int n = carNumber;
  if (n < 2 || n > 4) return;
  const ForSale& car = kForSale[n - 2];
  const std::array<const Object*, 3> offers{&purchase1, &purchase2, &purchase3};
  if (save().get(keys::coins) >= car.price) {
    setText(CoinsCars, "");
    save().set(keys::coins, save().get(keys::coins) - car.price);
    show(*offers[n - 2], false);
    save().set(car.key, 1);
    startSequence(successLoad(), "successLoad");
  } else {
    startSequence(NotEnoughLoad(), "NotEnoughLoad");
  }
}

// Not scaled by the frame time: the glide is a fixed share per frame.
void MainMenu::slideCars() {
  if (!MidPoint) return;
  const glm::vec3 mid = MidPoint->transform().position();
  for (const Object* c : {&car1, &car2, &car3, &car4})
    if (*c && (*c)->activeInHierarchy())
      (*c)->transform().setPosition(platform::lerp((*c)->transform().position(), mid, kSlide));
}

platform::Sequence MainMenu::successLoad() {
  show(successMsg, true);
  co_await platform::Wait{2.0};
  show(successMsg, false);
}

platform::Sequence MainMenu::NotEnoughLoad() {
  show(notEnoughMsg, true);
  co_await platform::Wait{2.0};
  show(notEnoughMsg, false);
}
