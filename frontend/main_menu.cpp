// SPDX-License-Identifier: MIT
// The menu's start, its per-frame work and the command words.
//
// Every command plays the menu's own sound; the click (`BtnSound`) follows "SoundWork" as it
// reads before the command runs, so "soundoff" still clicks and only the next command is silent.
#include "frontend/main_menu.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_map>

#include "platform/ads/ad_service.h"
#include "platform/app/app_services.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/reflection.h"
#include "platform/save/save_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/vehiclekit/mobile_controller.h"
#include "state/save_keys.h"

namespace {

using platform::MobileController;
using platform::MobileControllerSetting;

// Skips a handle that holds no object, so the commands below can switch scene objects without
// testing each one.
void show(const MainMenu::Object& o, bool on) {
  if (o) o->setActive(on);
}

// Brings a command word to the form the table's keys have: " Play " becomes "play", and a word of
// spaces alone becomes empty. Both lambdas take unsigned char because isspace and tolower are
// undefined for negative char values.
std::string fold(std::string_view word) {
  const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!word.empty() && space(word.front())) word.remove_prefix(1);
  while (!word.empty() && space(word.back())) word.remove_suffix(1);
  std::string s(word);
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

// ---------------------------------------------------------------- helpers

void MainMenu::panel(int index, bool on) const {
  // Panels are found by their position among the menu object's children, so reordering those
  // children in the scene makes the commands switch the wrong panels. An index with no child does
  // nothing.
  if (platform::SceneObject* p = object().child(static_cast<std::size_t>(index))) p->setActive(on);
}

// A panel that does not exist counts as not shown, so the back key and "exit" then do nothing to
// the panels.
bool MainMenu::panelShown(int index) const {
  const platform::SceneObject* p = object().child(static_cast<std::size_t>(index));
  return p && p->activeInHierarchy();
}

void MainMenu::playOwnSound() const {
  if (auto* s = object().getComponent<platform::AudioSource>()) s->Play();
}

void MainMenu::click() const {
  // 0 in the key lets the click play; any other value holds it back, whatever the listener volume
  // is.
  if (save().get(keys::soundWork) == 0 && BtnSound) BtnSound->Play();
}

// ---------------------------------------------------------------- start and frame

void MainMenu::onStart() {
  app().cursorVisible = true;
  app().cursorLocked = false;
  // A level left while paused may have stopped game time, and the waits in load_Loading and load
  // would then not end.
  time().timeScale = 1.0;
  // The choice is static and outlives the scene, so without this the car picked on an earlier
  // visit would still be chosen.
  carNumber = 1;
  // The listener volume outlives the scene, so it carries the last sound command over.
  if (const platform::AudioService* audio = services().audio) {
    takeSoundFrom(audio->volume);
    if (audio->volume == 1.0f) {
      show(SoundOnG, true);
      show(SoundOffG, false);
    }
  }
  if (platform::AdService* ads = services().ads) ads->ShowTopBanner();
}

void MainMenu::onUpdate() {
  // Read from the save every frame, so a change to the coins made anywhere reaches all three
  // labels without a call to the menu.
  const std::string coins = std::to_string(save().get(keys::coins));
  for (const TextRef* t : {&totalCoins, &lvltotalCoins, &MenuCoins})
    if (*t) (*t)->text = coins;
  // Only from the home screen; the main panel is hidden afterwards, so holding the key does
  // not repeat it.
  if (app().backKeyHeld() && panelShown(kMain)) {
    playOwnSound();
    panel(kQuit, true);
    panel(kMain, false);
  }
  slideCars();
}

// ---------------------------------------------------------------- commands

void MainMenu::MenuSelection(const std::string& word) {
  // The order matters here: the menu's own sound plays for any word, the click is decided next,
  // and the command runs last because it may change the key that click() reads.
  const std::string w = fold(word);
  playOwnSound();
  const auto it = commands().find(w);
  // An unknown word, such as "level21", ends here: it has made the menu's sound but changes
  // nothing.
  if (it == commands().end()) return;
  if (it->second.click) click();
  it->second.run(*this);
}

// Callers set levelNo first. The sequence carries no level number itself and requests the same
// scene for every level, so the static levelNo is what tells them apart.
void MainMenu::startLevel() { startSequence(load_Loading(), "load_Loading"); }

// Shows the loading view at once, then waits 2 + 3 = 5 seconds before asking for scene 2. The
// waits hand control back to the engine, so the menu's frames go on meanwhile.
platform::Sequence MainMenu::load_Loading() {
  panel(kLevels, false);
  Loading();
  co_await platform::Wait{2.0};
  co_await platform::Wait{3.0};
  world().requestLoad(2);
}

// Also registered as an operation, so a scene can call it alone; it then shows the loading view
// without loading a level.
void MainMenu::Loading() {
  show(LoadingCam, true);
  show(LoadingCanvas, true);
  // Only the Canvas component is switched off, while the menu object that started the load
  // sequence stays active.
  if (auto* canvas = object().getComponent<platform::Canvas>()) canvas->setEnabled(false);
}

// Built once, at the first call, and shared by every MainMenu after that. The commands therefore
// take the menu as an argument and must not capture one, since the table outlives the scene. Each
// entry pairs a flag, whether the click plays, with the action. Keys must be lower case without
// outer spaces, because fold() brings every word to that form and any other key would never match.
const std::unordered_map<std::string, MainMenu::Command>& MainMenu::commands() {
  using M = MainMenu;
  static const std::unordered_map<std::string, Command> table = [] {
    std::unordered_map<std::string, Command> t = {
        {"play",
         {true,
          [](M& m) {
            m.panel(M::kMain, false);
            m.panel(M::kGarage, true);
            // SelectCar takes no number, so the choice is written first. GarageFigures reads the
            // same static value, which keeps its line on the same car.
            M::carNumber = 1;
            m.SelectCar();
            show(m.MainMenuLive, false);
            show(m.MenuLiveEnv, false);
            show(m.CarSelectionLive, true);
          }}},
        {"backfromcar",
         {true,
          [](M& m) {
            show(m.car1, false);
            m.panel(M::kGarage, false);
            m.panel(M::kMain, true);
            show(m.MainMenuLive, true);
            show(m.MenuLiveEnv, true);
            show(m.CarSelectionLive, false);
          }}},
        {"select",
         {true,
          [](M& m) {
            show(m.car1, false);
            m.panel(M::kGarage, false);
            m.panel(M::kMode, true);
          }}},
        {"backmodepnl",
         {true,
          [](M& m) {
            m.panel(M::kGarage, true);
            m.panel(M::kMode, false);
            // Going back drops the earlier choice: a player who had picked car 3 returns to car 1.
            // "backfromlevel" does the same.
            M::carNumber = 1;
            m.SelectCar();
          }}},
        {"freemode",
         {true,
          [](M& m) {
            show(m.car1, false);
            m.panel(M::kMode, false);
            m.panel(M::kLevels, true);
          }}},
        {"backfromlevel",
         {true,
          [](M& m) {
            m.panel(M::kGarage, true);
            m.panel(M::kLevels, false);
            M::carNumber = 1;
            m.SelectCar();
          }}},
        {"checkpoint",
         {false,
          [](M& m) {
            // kQuit is the same panel that "exit" and the back key open. "challenging", "free",
            // "backfrommode" and "no" all close it, so a change to that panel touches each of
            // these paths.
            m.panel(M::kQuit, true);
            m.panel(M::kMissions, false);
          }}},
        {"challenging",
         {false,
          [](M& m) {
            m.panel(M::kQuit, false);
            m.panel(M::kLevels, true);
          }}},
        {"free",
         {false,
          [](M& m) {
            // No level word yet this run: start level 1 rather than hand the level scene a 0.
            if (M::levelNo < 1 || M::levelNo > 20) M::levelNo = 1;
            m.panel(M::kQuit, false);
            m.startLevel();
          }}},
        {"backfrommode",
         {true,
          [](M& m) {
            m.panel(M::kMain, true);
            m.panel(M::kQuit, false);
          }}},
        {"missions", {false, [](M& m) { m.panel(M::kMissions, true); }}},
        {"agree",
         {false,
          [](M& m) {
            m.panel(M::kMain, true);
            m.panel(M::kMissions, false);
            show(m.mainClip, true);
          }}},
        {"setting",
         {true,
          [](M& m) {
            m.panel(M::kSettings, true);
            m.panel(M::kMain, false);
          }}},
        {"cont",
         {false,
          [](M& m) {
            m.panel(M::kSettings, false);
            m.panel(M::kMain, true);
          }}},
        // Closes the settings like "cont"; the controller layout stays as it was.
        {"tilt",
         {false,
          [](M& m) {
            m.panel(M::kSettings, false);
            m.panel(M::kMain, true);
          }}},
        {"steer",
         {false,
          [](M& m) {
            m.panel(M::kGarage, false);
            m.panel(M::kMain, true);
            // The mode belongs to the world's setting, not to the menu, so it is reached through
            // m.world(). "touch" writes the same setting, and the later of the two words wins.
            MobileControllerSetting::of(m.world()).mode = MobileController::SteeringWheel;
          }}},
        {"touch",
         {false,
          [](M& m) {
            m.panel(M::kGarage, false);
            m.panel(M::kMain, true);
            MobileControllerSetting::of(m.world()).mode = MobileController::TouchButtons;
          }}},
        // The words are the button's faces, not the result: "soundon" silences.
        {"soundon",
         {true,
          [](M& m) {
            if (auto* a = m.services().audio) a->volume = 0.0f;
            // soundNo and the saved key are written even when there is no audio service, so the
            // choice is kept either way.
            M::soundNo = 0;
            m.save().set(keys::soundWork, 0);
            show(m.SoundOnG, true);
            show(m.SoundOffG, false);
          }}},
        {"soundoff",
         {true,
          [](M& m) {
            if (auto* a = m.services().audio) a->volume = 1.0f;
            M::soundNo = 1;
            show(m.SoundOffG, true);
            show(m.SoundOnG, false);
            m.save().set(keys::soundWork, 1);
          }}},
        {"exit",
         {true,
          [](M& m) {
            // With the main panel hidden the word changes no panel, though MenuSelection has
            // already played its sounds. This keeps the question from opening over the garage or
            // the settings.
            if (!m.panelShown(M::kMain)) return;
            m.playOwnSound();
            m.panel(M::kQuit, true);
            m.panel(M::kMain, false);
          }}},
        {"yes", {true, [](M& m) { m.app().quit(); }}},
        {"no",
         {true,
          [](M& m) {
            m.panel(M::kQuit, false);
            m.panel(M::kMain, true);
          }}},
        {"rateus", {true, [](M& m) { m.app().openUrl(m.rateUsUrl); }}},
        {"more", {true, [](M& m) { m.app().openUrl(m.moreAppsUrl); }}},
        {"policy", {true, [](M& m) { m.app().openUrl(m.policyUrl); }}},
    };
    // The "levels" key is not consulted: the lock images keep locked levels from being chosen.
    for (int n = 1; n <= 20; ++n)
      t.emplace("level" + std::to_string(n), Command{true, [n](M& m) {
                                                       // n is captured by value, so each word keeps its own
                                                       // number after the loop ends: "level7" sets levelNo
                                                       // to 7. It is set before startLevel, which takes no
                                                       // level.
                                                       M::levelNo = n;
                                                       m.startLevel();
                                                     }});
    return t;
  }();
  return table;
}

// ---------------------------------------------------------------- small operations

void MainMenu::POpupshow() {
  // The saved key names the popup to show now, and each case stores the next one, going 1, 2, 3
  // and back to 1. With 2 saved, PopUp2 shows and 3 is stored. LoadingSplash1 writes 1 at each
  // start of the app, so the round begins again there.
  show(PopupPannal, true);
  switch (save().get(keys::popup)) {
    case 1:
      show(PopUp1, true), show(PopUp2, false), show(PopUp3, false);
      save().set(keys::popup, 2);
      break;
    case 2:
      show(PopUp1, false), show(PopUp2, true), show(PopUp3, false);
      save().set(keys::popup, 3);
      break;
    case 3:
      show(PopUp1, false), show(PopUp2, false), show(PopUp3, true);
      save().set(keys::popup, 1);
      break;
    default:
      break;  // an unknown value leaves the popups and the key alone
  }
}

void MainMenu::OnCancelPopup() {
  show(PopupPannal, false);
  // Sent as a command word rather than by switching panels here, so closing the popup makes the
  // same sounds and leaves the same panels as the garage's back button.
  MenuSelection("backfromcar");
}

void MainMenu::FreeCoins_Btn() { show(FreeCoinsPnl, true); }
void MainMenu::CoinsBackBtn() { show(FreeCoinsPnl, false); }
void MainMenu::coinsMsgShow() { startSequence(load(), "load"); }

// Runs as a sequence so that the message can stay up for two seconds of game time while the menu
// goes on working.
platform::Sequence MainMenu::load() {
  show(coinsMsg, true);
  co_await platform::Wait{2.0};
  show(coinsMsg, false);
}

// ---------------------------------------------------------------- scene fields

STUNTDRIVE_REFLECT(MainMenu) {
  // The strings are the names a scene uses for these fields, so renaming a member is harmless
  // while its string stays, but changing a string breaks the scenes that use it.
  r.field("MainMenuLive", &MainMenu::MainMenuLive).required();
  r.field("MenuLiveEnv", &MainMenu::MenuLiveEnv).required();
  r.field("CarSelectionLive", &MainMenu::CarSelectionLive).required();
  r.field("FreeCoinsPnl", &MainMenu::FreeCoinsPnl).required();
  r.field("totalCoins", &MainMenu::totalCoins).required();
  r.field("lvltotalCoins", &MainMenu::lvltotalCoins).required();
  r.field("MenuCoins", &MainMenu::MenuCoins).required();
  r.field("SoundOnG", &MainMenu::SoundOnG).required();
  r.field("SoundOffG", &MainMenu::SoundOffG).required();
  r.field("mainClip", &MainMenu::mainClip).required();
  r.field("coinsMsg", &MainMenu::coinsMsg).required();
  r.field("LoadingCam", &MainMenu::LoadingCam).required();
  r.field("LoadingCanvas", &MainMenu::LoadingCanvas).required();
  r.field("BtnSound", &MainMenu::BtnSound).required();
  r.field("PopupPannal", &MainMenu::PopupPannal).required();
  r.field("PopUp1", &MainMenu::PopUp1).required();
  r.field("PopUp2", &MainMenu::PopUp2).required();
  r.field("PopUp3", &MainMenu::PopUp3).required();
  r.field("car1", &MainMenu::car1).required();
  r.field("car2", &MainMenu::car2).required();
  r.field("car3", &MainMenu::car3).required();
  r.field("car4", &MainMenu::car4).required();
  r.field("progress_2", &MainMenu::progress_2).required();
  r.field("progress_3", &MainMenu::progress_3).required();
  r.field("progress_4", &MainMenu::progress_4).required();
  r.field("progress_5", &MainMenu::progress_5).required();
  r.field("progress_6", &MainMenu::progress_6).required();
  r.field("purchase1", &MainMenu::purchase1).required();
  r.field("purchase2", &MainMenu::purchase2).required();
  r.field("purchase3", &MainMenu::purchase3).required();
  r.field("CoinsCars", &MainMenu::CoinsCars).required();
  r.field("successMsg", &MainMenu::successMsg).required();
  r.field("notEnoughMsg", &MainMenu::notEnoughMsg).required();
  r.field("leftPos", &MainMenu::leftPos).required();
  r.field("rightPos", &MainMenu::rightPos).required();
  r.field("MidPoint", &MainMenu::MidPoint).required();
  // Unlike the object fields above, the three addresses are not marked required, so a scene may
  // leave them out.
  r.field("rateUsUrl", &MainMenu::rateUsUrl);
  r.field("moreAppsUrl", &MainMenu::moreAppsUrl);
  r.field("policyUrl", &MainMenu::policyUrl);
  // Operations are the methods a scene can call by name. startLevel is not among them: levels
  // start through MenuSelection, whose level words set levelNo first.
  r.operation("MenuSelection", &MainMenu::MenuSelection);
  r.operation("POpupshow", &MainMenu::POpupshow);
  r.operation("OnCancelPopup", &MainMenu::OnCancelPopup);
  r.operation("FreeCoins_Btn", &MainMenu::FreeCoins_Btn);
  r.operation("CoinsBackBtn", &MainMenu::CoinsBackBtn);
  r.operation("coinsMsgShow", &MainMenu::coinsMsgShow);
  r.operation("Loading", &MainMenu::Loading);
  r.operation("SelectCar", &MainMenu::SelectCar);
  r.operation("CarNumberIncrease", &MainMenu::CarNumberIncrease);
  r.operation("CarNumberDecrease", &MainMenu::CarNumberDecrease);
  r.operation("BuyMethod", &MainMenu::BuyMethod);
}
