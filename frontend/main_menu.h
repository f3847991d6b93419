// SPDX-License-Identifier: MIT
// The menu scene's controller: its start, the coin texts, the back key, the command words the
// buttons send, the popups, the free-coins panel, the level start, and the garage.
//
// The menu object is a canvas whose direct children are the panels, addressed by child index
// only (see kMain ... kMode). It also carries the menu's own sound, played on every command.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/engine/behaviour.h"
#include "platform/engine/object_id.h"
#include "state/selection.h"

namespace platform {
class AudioSource;
class Text;
}  // namespace platform

class MainMenu : public platform::Behaviour, public MainMenuSelection {
 public:
  using Object = platform::Handle<platform::SceneObject>;
  using TextRef = platform::Handle<platform::Text>;

  // Panels by child index of the menu object; 0, 7 and 8 are never addressed.
  static constexpr int kMain = 1, kLevels = 2, kQuit = 3, kSettings = 4, kMissions = 5, kGarage = 6,
                       kMode = 9;

  // ---- menu scene references
  Object MainMenuLive, MenuLiveEnv, CarSelectionLive, FreeCoinsPnl;
  TextRef totalCoins, lvltotalCoins, MenuCoins;
  Object SoundOnG, SoundOffG, mainClip, coinsMsg, LoadingCam, LoadingCanvas;
  platform::Handle<platform::AudioSource> BtnSound;
  Object PopupPannal, PopUp1, PopUp2, PopUp3;

  // ---- garage scene references
  Object car1, car2, car3, car4;
  Object progress_2, progress_3, progress_4, progress_5, progress_6;
  Object purchase1, purchase2, purchase3;
  TextRef CoinsCars;
  Object successMsg, notEnoughMsg, leftPos, rightPos, MidPoint;

  // ---- the pages "rateus", "more" and "policy" open; only http and https addresses open
  std::string rateUsUrl = "https://stuntdrive.example/app";
  std::string moreAppsUrl = "https://stuntdrive.example/apps";
  std::string policyUrl = "https://stuntdrive.example/privacy";

  // ---- operations bound to buttons
  void MenuSelection(const std::string& word);
  void POpupshow();
  void OnCancelPopup();
  void FreeCoins_Btn();
  void CoinsBackBtn();
  void coinsMsgShow();
  void Loading();

  // ---- garage
  void SelectCar();
  void CarNumberIncrease();
  void CarNumberDecrease();
  void BuyMethod();

 protected:
  void onStart() override;
  void onUpdate() override;

 private:
  struct Command {
    bool click;  // plays BtnSound first when "SoundWork" reads 0
    std::function<void(MainMenu&)> run;
  };
  static const std::unordered_map<std::string, Command>& commands();

  void panel(int index, bool on) const;
  bool panelShown(int index) const;
  void playOwnSound() const;
  void click() const;
  void startLevel();
  void slideCars();
  platform::Sequence load_Loading();
  platform::Sequence load();
  platform::Sequence successLoad();
  platform::Sequence NotEnoughLoad();
};
