// SPDX-License-Identifier: MIT
// Zone handling of the player's car. Level endings go through GamePlay; a lost life goes to its
// respawn, which decides between a put-back and a reload.
#include "level/player_script.h"

#include <string>

#include "level/car_selection.h"
#include "level/game_play.h"
#include "level/life_lost_cue.h"
#include "platform/engine/reflection.h"
#include "platform/physics/rigidbody.h"
#include "platform/save/save_store.h"
#include "platform/vehiclekit/car_controller.h"
#include "platform/vehiclekit/chase_camera.h"
#include "state/save_keys.h"

namespace {

// Turns the car's zone contacts into level outcomes, with `ending` and AutoChecker as the gates
// between the running sequences. A crash zone goes through LoseLife, which either claims Failed
// and waits before LevelFail, or counts the life and runs fallen, which asks GamePlay for the
// put-back. Finish and fire claim the ending before their first wait, so contacts that begin later
// stop at the check in contact. The counts of lives and diamonds live in the save, and the hearts
// and counter are read from there.
void show(const platform::Handle<platform::SceneObject>& o, bool on) {
  if (platform::SceneObject* s = o.get()) s->setActive(on);
}

void play(platform::AudioSource* s) {
  if (s) s->Play();
}

constexpr float kBrakeFull = 10000.0f;

}  // namespace

void PlayerScript::onStart() {
  startSequence(loadCoinsBool(), "loadCoinsBool");
  showLives();
}

void PlayerScript::onUpdate() {
  // Repeated each frame, because a single write at the finish would last only until something else
  // sets brakeInput.
  if (ending.finished()) holdCar();
  if (!isCoins) return;
  if (platform::Text* t = Coins.get()) t->text = std::to_string(save().get(keys::diamonds));
}

void PlayerScript::showLives() {
  // Lives used 0, 1, 2 show three, two, one heart; anything else leaves them as they are.
  const std::int32_t used = save().get(keys::autoStart);
  if (used < 0 || used > 2) return;
  show(LifeHeart1, true);
  // With one life used, hearts 1 and 2 stay on and heart 3 goes; with two used, only heart 1 is
  // left.
  show(LifeHeart2, used < 2);
  show(LifeHeart3, used < 1);
}

void PlayerScript::Resetthings() {
  // Reopens LoseLife: until this is cleared, every further crash zone is ignored.
  AutoChecker = false;
  showLives();
}

void PlayerScript::BrakebtnPressed() {
  if (auto* car = object().getComponent<platform::CarController>()) car->brakeInput = kBrakeFull;
}

void PlayerScript::holdCar() {
  if (auto* car = object().getComponent<platform::CarController>()) car->brakeInput = kBrakeFull;
}

void PlayerScript::Brakebtnrelease() {
  // After the finish a release must not undo the brake that holdCar keeps on.
  if (ending.finished()) return;
  if (auto* car = object().getComponent<platform::CarController>()) car->brakeInput = 0.0f;
}

platform::Sequence PlayerScript::loadCoinsBool() {
  isCoins = false;
  co_await platform::Wait{1.0};
  isCoins = true;
}

platform::Sequence PlayerScript::waitFail() {
  // The ending was claimed before this wait, so zones entered during the two seconds change
  // nothing.
  co_await platform::Wait{2.0};
  if (GamePlay* g = GamePlay::Instance.get()) g->LevelFail();
}

platform::Sequence PlayerScript::diamond_off() {
  co_await platform::Wait{0.8};
  show(diamond, false);
}

void PlayerScript::LoseLife() {
  if (AutoChecker || ending.ended()) return;
  const std::int32_t used = save().get(keys::autoStart);
  // Two lives already used means this is the third and last: the count stays at 2 and the level
  // fails. From 0 or 1 it goes up by one and the car is put back.
  if (used == 2) {
    ending.claim(LevelEnd::Failed);
    startSequence(waitFail(), "waitFail");
  } else {
    save().set(keys::autoStart, used + 1);
    LifeLostCue::raise();
    showLives();
    startSequence(fallen(), "fallen");
  }
  AutoChecker = true;
}

platform::Sequence PlayerScript::fallen() {
  fallShowing_ = true;
  const double slow = fallTimeScale;
  if (slow > 0.0 && slow < 1.0) time().timeScale = slow;
  // Wait counts game time, so the real duration is scaled down to match: 0.9 s at scale 0.3 waits
  // 0.27 game seconds, which last 0.9 real ones. A scale outside 0 to 1 starts no slow motion and
  // the wait stays 0.9.
  co_await platform::Wait{fallSeconds * (slow > 0.0 && slow < 1.0 ? slow : 1.0)};
  // A pause or a panel meanwhile set the clock as it needs it; only the slow motion ends here.
  if (time().timeScale == slow) time().timeScale = 1.0;
  // Cleared before the early return below, or fallShowing() would stay true after a level that
  // ended during the fall.
  fallShowing_ = false;
  // The level may have ended meanwhile (the time ran out): nothing is put back then.
  if (ending.ended()) co_return;
  if (GamePlay* g = GamePlay::Instance.get()) g->SetPositionsOfPlayer__2();
}

void PlayerScript::onZoneEntered(platform::SceneObject& other) {
  // The reference is turned into a handle because the sequence can outlive this call and the
  // object.
  startSequence(contact(platform::Handle<platform::SceneObject>(&other)), "contact");
}

platform::Sequence PlayerScript::contact(platform::Handle<platform::SceneObject> other) {
  platform::SceneObject* o = other.get();
  // An ended level is over for every zone; a sequence that began before the end runs on.
  if (!o || ending.ended()) co_return;
  if (o->compareTag("GameOver")) {
    LoseLife();
  } else if (o->compareTag("Finish")) {
    // Claimed before the wait, so a crash or fire zone touched while the car rolls out cannot fail
    // a finished level.
    ending.claim(LevelEnd::Finished);
    // The kit's chase camera is the one CarSelection bound to this car.
    if (CarSelection* s = CarSelection::Instance.get())
      if (platform::ChaseCamera* cam = s->myCam.get()) cam->finishView = true;
    if (platform::ButtonControl* b = BreakBtn.get()) b->pressed = true;
    show(GamePlayButtons, false);
    if (platform::SceneObject* f = FireSound.get()) play(f->getComponent<platform::AudioSource>());
    if (auto* body = object().getComponent<platform::Rigidbody>()) body->drag = 3.0f;
    holdCar();
    show(Cam, true);
    // The finish view gets 1.3 game seconds before the level is reported complete.
    co_await platform::Wait{1.3};
    if (GamePlay* g = GamePlay::Instance.get()) g->LevelComplete();
    // Set after LevelComplete, so normal speed replaces whatever scale is in force by then.
    time().timeScale = 1.0;
  } else if (o->compareTag("fire")) {
    // Claimed at once although LevelFail comes three game seconds later, after both waits.
    ending.claim(LevelEnd::Failed);
    play(explosionSound.get());
    show(myExplosion, true);
    co_await platform::Wait{1.0};
    show(myParticals, true);
    co_await platform::Wait{2.0};
    if (GamePlay* g = GamePlay::Instance.get()) g->LevelFail();
  } else if (o->compareTag("Diamonds")) {
    // Switched off before the count goes up, so a collected pickup is gone from the track at once.
    o->setActive(false);
    play(coinSound.get());
    save().set(keys::diamonds, save().get(keys::diamonds) + 1);
  } else if (o->compareTag("half")) {
    show(arrow1, false);
    show(arrow2, true);
  }
}

STUNTDRIVE_REFLECT(PlayerScript) {
  r.field("diamond", &PlayerScript::diamond);
  r.field("LifeHeart1", &PlayerScript::LifeHeart1).required();
  r.field("LifeHeart2", &PlayerScript::LifeHeart2).required();
  r.field("LifeHeart3", &PlayerScript::LifeHeart3).required();
  r.field("BreakBtn", &PlayerScript::BreakBtn).required();
  r.field("myParticals", &PlayerScript::myParticals).required();
  r.field("myExplosion", &PlayerScript::myExplosion).required();
  r.field("FireSound", &PlayerScript::FireSound).required();
  r.field("Coins", &PlayerScript::Coins).required();
  r.field("Cam", &PlayerScript::Cam).required();
  r.field("coinSound", &PlayerScript::coinSound).required();
  r.field("explosionSound", &PlayerScript::explosionSound).required();
  r.field("arrow1", &PlayerScript::arrow1).required();
  r.field("arrow2", &PlayerScript::arrow2).required();
  r.field("GamePlayButtons", &PlayerScript::GamePlayButtons).required();
  r.field("AutoChecker", &PlayerScript::AutoChecker);
  r.field("isCoins", &PlayerScript::isCoins);
  r.field("fallTimeScale", &PlayerScript::fallTimeScale);
  r.field("fallSeconds", &PlayerScript::fallSeconds);
  r.operation("Resetthings", &PlayerScript::Resetthings);
  r.operation("BrakebtnPressed", &PlayerScript::BrakebtnPressed);
  r.operation("Brakebtnrelease", &PlayerScript::Brakebtnrelease);
}
