// SPDX-License-Identifier: MIT
// The menu dispatcher on the real menu scene: every command word, the folding of words, the
// click rule, the back key, popups, the menu's start, the coin texts and the level start.
#include "frontend/main_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frontend/rewarded_coins.h"
#include "platform/ads/ad_service.h"
#include "platform/app/app_services.h"
#include "platform/audio/audio_service.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/vehiclekit/mobile_controller.h"
#include "state/save_keys.h"
#include "tests/frontend/menu_fixture.h"

using platform::MobileController;
using platform::MobileControllerSetting;

namespace {

// Sends words and direct calls to the menu in its own scene and checks panels, sounds, saved keys,
// static fields and scene loads. A table describes the words one row at a time, and a
// parameterised test runs each row: it sends the words that lead to the right panel, counts sounds
// around the row's own word, then compares panels and runs the extra check. The separate tests
// cover what needs elapsed time, a held key, repeated words or values left from earlier; such
// values are set before startMenu() so that the new menu reads them. The last part follows a
// rewarded video from request to payment.
struct CommandCase {
  const char* word;
  std::vector<const char*> before;  // words sent first, to reach the panel the word acts on
  std::vector<int> on, off;         // panels (children of the menu object) afterwards
  bool clicks;
  std::function<void(MenuScene&)> check;  // what else the command must have done
};

// The word becomes part of the test's name, so it must consist of letters, digits or underscores
// and appear in only one row.
std::string caseName(const CommandCase& c) { return c.word; }

// Describes the moment right after a level has been asked for: the loading view is up and the
// menu's Canvas is off, but the scene has not changed yet. The load itself comes about five
// seconds later and has its own tests.
void loadingShown(MenuScene& m) {
  EXPECT_TRUE(m.shown(m.menu->LoadingCam));
  EXPECT_TRUE(m.shown(m.menu->LoadingCanvas));
  EXPECT_FALSE(m.w.at("Menu").getComponent<platform::Canvas>()->enabled());
}

// Panel numbers are child positions under the menu object, so reordering those children in the
// scene changes what a row means. A row names only the panels that matter to its word; others are
// not looked at. A nullptr check becomes an empty function, which the test skips.
const std::vector<CommandCase>& commandCases() {
  using M = MenuScene;
  static const std::vector<CommandCase> cases = {
      {"play",
       {},
       {6},
       {1},
       true,
       [](M& m) {
         EXPECT_EQ(MainMenu::carNumber, 1);
         EXPECT_TRUE(m.shown(m.menu->car1));
         EXPECT_EQ(m.menu->CoinsCars->text, "");
         EXPECT_FALSE(m.shown(m.menu->MainMenuLive));
         EXPECT_FALSE(m.shown(m.menu->MenuLiveEnv));
         EXPECT_TRUE(m.shown(m.menu->CarSelectionLive));
       }},
      {"backfromcar",
       {"play"},
       {1},
       {6},
       true,
       [](M& m) {
         EXPECT_FALSE(m.shown(m.menu->car1));
         EXPECT_TRUE(m.shown(m.menu->MainMenuLive));
         EXPECT_TRUE(m.shown(m.menu->MenuLiveEnv));
         EXPECT_FALSE(m.shown(m.menu->CarSelectionLive));
       }},
      {"select", {"play"}, {9}, {6}, true, [](M& m) { EXPECT_FALSE(m.shown(m.menu->car1)); }},
      {"backmodepnl",
       {"play", "select"},
       {6},
       {9},
       true,
       [](M& m) {
         EXPECT_EQ(MainMenu::carNumber, 1);
         EXPECT_TRUE(m.shown(m.menu->car1));
       }},
      {"freemode",
       {"play", "select"},
       {2},
       {9},
       true,
       [](M& m) { EXPECT_FALSE(m.shown(m.menu->car1)); }},
      {"backfromlevel",
       {"play", "select", "freemode"},
       {6},
       {2},
       true,
       [](M& m) {
         EXPECT_EQ(MainMenu::carNumber, 1);
         EXPECT_TRUE(m.shown(m.menu->car1));
       }},
      {"checkpoint", {"missions"}, {3}, {5}, false, nullptr},
      {"challenging", {"exit"}, {2}, {3}, false, nullptr},
      {"free",
       {"exit"},
       {},
       {3},
       false,
       [](M& m) {
         EXPECT_EQ(MainMenu::levelNo, 1) << "no level word yet: level 1, never 0";
         loadingShown(m);
       }},
      {"backfrommode", {"exit"}, {1}, {3}, true, nullptr},
      {"missions", {}, {5}, {}, false, nullptr},
      {"agree",
       {"missions"},
       {1},
       {5},
       false,
       [](M& m) { EXPECT_TRUE(m.shown(m.menu->mainClip)); }},
      {"setting", {}, {4}, {1}, true, nullptr},
      {"cont", {"setting"}, {1}, {4}, false, nullptr},
      {"tilt",
       {"setting"},
       {1},
       {4},
       false,
       [](M& m) {
         EXPECT_EQ(MobileControllerSetting::of(m.w.world()).mode, MobileController::SteeringWheel)
             << "left as it was";
       }},
      {"steer",
       {"play"},
       {1},
       {6},
       false,
       [](M& m) {
         EXPECT_EQ(MobileControllerSetting::of(m.w.world()).mode, MobileController::SteeringWheel);
         EXPECT_EQ(m.key(keys::control), 7) << "\"control\" is not written";
       }},
      {"touch",
       {"play"},
       {1},
       {6},
       false,
       [](M& m) {
         EXPECT_EQ(MobileControllerSetting::of(m.w.world()).mode, MobileController::TouchButtons);
         EXPECT_EQ(m.key(keys::control), 7);
       }},
      {"soundon",
       {},
       {},
       {},
       true,
       [](M& m) {
         // This word takes the volume to 0 and "soundoff" takes it to 1, so go by the values here
         // and not by the word. The volume, soundNo, the saved key and the visible face must all
         // change together.
         EXPECT_EQ(m.w.host().audio().volume, 0.0f);
         EXPECT_EQ(MainMenu::soundNo, 0);
         EXPECT_EQ(m.key(keys::soundWork), 0);
         EXPECT_TRUE(m.shown(m.menu->SoundOnG));
         EXPECT_FALSE(m.shown(m.menu->SoundOffG));
       }},
      {"soundoff",
       {},
       {},
       {},
       true,
       [](M& m) {
         EXPECT_EQ(m.w.host().audio().volume, 1.0f);
         EXPECT_EQ(MainMenu::soundNo, 1);
         EXPECT_EQ(m.key(keys::soundWork), 1);
         EXPECT_TRUE(m.shown(m.menu->SoundOffG));
         EXPECT_FALSE(m.shown(m.menu->SoundOnG));
       }},
      {"exit", {}, {3}, {1}, true, nullptr},
      {"yes", {}, {}, {}, true, [](M& m) { EXPECT_TRUE(m.w.host().app().quitRequested()); }},
      {"no", {"exit"}, {1}, {3}, true, nullptr},
      {"rateus",
       {},
       {},
       {},
       true,
       [](M& m) {
         // back() on an empty vector is undefined, so this has to be an ASSERT, which leaves the
         // lambda at once.
         ASSERT_FALSE(m.w.host().app().openedUrls().empty());
         EXPECT_EQ(m.w.host().app().openedUrls().back(), m.menu->rateUsUrl);
       }},
      {"more",
       {},
       {},
       {},
       true,
       [](M& m) {
         ASSERT_FALSE(m.w.host().app().openedUrls().empty());
         EXPECT_EQ(m.w.host().app().openedUrls().back(), m.menu->moreAppsUrl);
       }},
      {"policy",
       {},
       {},
       {},
       true,
       [](M& m) {
         ASSERT_FALSE(m.w.host().app().openedUrls().empty());
         EXPECT_EQ(m.w.host().app().openedUrls().back(), m.menu->policyUrl);
       }},
      {"level7",
       {"play", "select", "freemode"},
       {},
       {2},
       true,
       [](M& m) {
         EXPECT_EQ(MainMenu::levelNo, 7);
         loadingShown(m);
       }},
      {"level20", {}, {}, {2}, true, [](M&) { EXPECT_EQ(MainMenu::levelNo, 20); }},
  };
  return cases;
}

// Each command under both click settings: the click follows "SoundWork" as it read before.
class Commands : public MenuScene,
                 public testing::WithParamInterface<std::tuple<CommandCase, int>> {
  // Left empty so that the menu does not start before the test body has set the keys and the
  // controller mode.
  void SetUp() override {}
};

TEST_P(Commands, DoWhatTheTableSays) {
  const auto& [c, soundWork] = GetParam();
  w.save().set(keys::soundWork, soundWork);
  // 7 serves as a marker: the "steer" and "touch" rows expect to find it untouched, so a write to
  // this key by either word would show.
  w.save().set(keys::control, 7);
  MobileControllerSetting::of(w.world()).mode = MobileController::SteeringWheel;
  startMenu();
  for (const char* b : c.before) say(b);
  // The setting may have changed under the words sent first.
  w.save().set(keys::soundWork, soundWork);
  // Counted after the preparatory words, so that their sounds are left out of the differences
  // below.
  const int own = ownSounds(), click = clicks();
  say(c.word);
  // "exit" plays the menu's own sound a second time.
  EXPECT_EQ(ownSounds() - own, std::string(c.word) == "exit" ? 2 : 1);
  // The condition groups as (clicks and SoundWork is 0), then 1 or 0. For "soundoff" with
  // SoundWork 0 that gives one click although the word itself stores 1; with SoundWork 1 it gives
  // none.
  EXPECT_EQ(clicks() - click, c.clicks && soundWork == 0 ? 1 : 0);
  for (int i : c.on) EXPECT_TRUE(panel(i).activeSelf()) << "panel " << i;
  for (int i : c.off) EXPECT_FALSE(panel(i).activeSelf()) << "panel " << i;
  if (c.check) c.check(*this);
}

// Each row runs twice, once per SoundWork value, under names such as play_SoundWork0 and
// play_SoundWork1.
INSTANTIATE_TEST_SUITE_P(Table, Commands,
                         testing::Combine(testing::ValuesIn(commandCases()), testing::Values(0, 1)),
                         [](const auto& info) {
                           return caseName(std::get<0>(info.param)) + "_SoundWork" +
                                  std::to_string(std::get<1>(info.param));
                         });

// Takes the active flag of the menu's first ten children, so comparing two snapshots catches a
// change in a panel the test did not think to name.
std::vector<bool> panelStates(MenuScene& m) {
  std::vector<bool> s;
  for (int i = 0; i < 10; ++i) s.push_back(m.panel(i).activeSelf());
  return s;
}

using MainMenuTest = MenuScene;

TEST_F(MainMenuTest, WordsInCapitalsOrWithSpacesActAsTheirLowerCaseForm) {
  for (const char* word : {"PLAY", " play", "play\t", "  Play  "}) {
    // A fresh menu for each spelling, because the previous one has already left panel 6 open and
    // panel 1 hidden.
    startMenu();
    say(word);
    EXPECT_TRUE(panel(6).activeSelf()) << '"' << word << '"';
    EXPECT_FALSE(panel(1).activeSelf()) << '"' << word << '"';
  }
}

TEST_F(MainMenuTest, UnknownWordPlaysTheMenuSoundAndChangesNothing) {
  const auto before = panelStates(*this);
  const int own = ownSounds(), click = clicks();
  // "level0" and "level21" lie just outside the level range, and "play now" shows that only spaces
  // around a word are dropped, not what follows one inside it.
  for (const char* word : {"hello", "", "level0", "level21", "play now"}) say(word);
  EXPECT_EQ(ownSounds() - own, 5);
  EXPECT_EQ(clicks(), click);
  EXPECT_EQ(panelStates(*this), before);
  EXPECT_EQ(MainMenu::levelNo, 0);
  // Longer than the five seconds between a level word and its load, so a load started by mistake
  // would have happened by now.
  w.seconds(6);
  EXPECT_EQ(w.world().activeSceneIndex(), 1);
}

TEST_F(MainMenuTest, SoundOffStillClicksTheNextCommandDoesNot) {
  w.save().set(keys::soundWork, 0);
  say("soundoff");
  EXPECT_EQ(clicks(), 1);
  say("setting");
  EXPECT_EQ(clicks(), 1);
  say("soundon");  // silent too: the key read 1 before it was written
  EXPECT_EQ(clicks(), 1);
  // "cont" has no click of its own, so the second click comes from "exit". It also brings the main
  // panel back before "exit" is sent.
  say("cont");
  say("exit");
  EXPECT_EQ(clicks(), 2);
}

TEST_F(MainMenuTest, BackKeyOpensTheQuitPanelFromTheMainPanelOnly) {
  w.host().input().setHeld(platform::Key::Back, true);
  const int own = ownSounds();
  w.frames(5);  // held: the main panel is hidden after the first frame, so no repeat
  // The back key plays the menu's own sound once, where the word "exit" sent from the main panel
  // plays it twice.
  EXPECT_EQ(ownSounds() - own, 1);
  EXPECT_TRUE(panel(3).activeSelf());
  EXPECT_FALSE(panel(1).activeSelf());
  // Released here so that the menus started below do not begin with the key already down.
  w.host().input().setHeld(platform::Key::Back, false);

  for (const char* open : {"play", "setting"}) {
    startMenu();
    say(open);
    const auto before = panelStates(*this);
    const int sounds = ownSounds();
    w.host().input().setHeld(platform::Key::Back, true);
    w.frames(2);
    w.host().input().setHeld(platform::Key::Back, false);
    EXPECT_EQ(panelStates(*this), before) << open;
    EXPECT_EQ(ownSounds(), sounds) << open;
  }
}

TEST_F(MainMenuTest, ExitWithTheMainPanelHiddenOnlyPlaysSounds) {
  w.save().set(keys::soundWork, 0);
  say("setting");
  const auto before = panelStates(*this);
  const int own = ownSounds(), click = clicks();
  say("exit");
  // One sound instead of the two heard from the main panel: the second belongs to opening the quit
  // panel, which does not happen here. The click depends only on SoundWork, so it still plays.
  EXPECT_EQ(ownSounds() - own, 1);
  EXPECT_EQ(clicks() - click, 1);
  EXPECT_EQ(panelStates(*this), before);
}

// The key holds the number of the popup to show next: 1 shows the first and stores 2, and 3 shows
// the third and stores 1. Comparing all three flags at each step also proves that the previous
// popup was hidden.
TEST_F(MainMenuTest, ThreePopupsInARowThenRoundAgain) {
  w.save().set(keys::popup, 1);
  MainMenu& m = *menu;
  const std::vector<std::vector<bool>> want = {
      {true, false, false}, {false, true, false}, {false, false, true}};
  const std::vector<int> nextKey = {2, 3, 1};
  for (std::size_t i = 0; i < 3; ++i) {
    m.POpupshow();
    EXPECT_TRUE(shown(m.PopupPannal));
    EXPECT_EQ((std::vector<bool>{shown(m.PopUp1), shown(m.PopUp2), shown(m.PopUp3)}), want[i]) << i;
    EXPECT_EQ(key(keys::popup), nextKey[i]);
  }
}

// 0 and 4 are the nearest values on either side of the range. The key keeps its value, so such a
// number is not brought back into range by showing the panel.
TEST_F(MainMenuTest, PopupKeyOutsideOneToThreeOpensThePanelOnly) {
  for (int value : {0, 4, -1}) {
    startMenu();
    w.save().set(keys::popup, value);
    menu->POpupshow();
    EXPECT_TRUE(shown(menu->PopupPannal));
    EXPECT_FALSE(shown(menu->PopUp1) || shown(menu->PopUp2) || shown(menu->PopUp3));
    EXPECT_EQ(key(keys::popup), value);
  }
}

TEST_F(MainMenuTest, CancelPopupClosesItAndRunsBackFromCar) {
  // SoundWork must be 0 for the click to be heard; one own sound and one click are what the word
  // "backfromcar" gives by itself.
  w.save().set(keys::soundWork, 0);
  say("play");
  menu->POpupshow();
  const int own = ownSounds(), click = clicks();
  menu->OnCancelPopup();
  EXPECT_FALSE(shown(menu->PopupPannal));
  EXPECT_EQ(ownSounds() - own, 1);
  EXPECT_EQ(clicks() - click, 1);
  EXPECT_TRUE(panel(1).activeSelf());
  EXPECT_FALSE(panel(6).activeSelf());
  EXPECT_TRUE(shown(menu->MainMenuLive));
}

TEST_F(MainMenuTest, FreeCoinsPanelAndCoinsMessage) {
  const int own = ownSounds();
  menu->FreeCoins_Btn();
  EXPECT_TRUE(shown(menu->FreeCoinsPnl));
  menu->CoinsBackBtn();
  EXPECT_FALSE(shown(menu->FreeCoinsPnl));
  EXPECT_EQ(ownSounds(), own) << "no sound";
  menu->coinsMsgShow();
  EXPECT_TRUE(shown(menu->coinsMsg));
  // 1.9 and then 2.1 seconds enclose the two seconds for which the message stays up.
  w.seconds(1.9);
  EXPECT_TRUE(shown(menu->coinsMsg));
  w.seconds(0.2);
  EXPECT_FALSE(shown(menu->coinsMsg));
}

TEST_F(MainMenuTest, CoinTextsFollowTheKeyEveryFrame) {
  // The amount falls as well as rises, and zero must be written as "0", not left blank.
  for (int coins : {1234, 0, 50}) {
    w.save().set(keys::coins, coins);
    w.frames(1);
    for (const auto* t : {&menu->totalCoins, &menu->lvltotalCoins, &menu->MenuCoins})
      EXPECT_EQ((*t)->text, std::to_string(coins));
  }
}

TEST_F(MainMenuTest, StartSetsCursorTimeScaleCarAndTopBanner) {
  // SetUp has already started one menu, so every value is moved away from its expected result
  // before the second start.
  MainMenu::carNumber = 3;
  w.host().app().cursorVisible = false;
  w.host().app().cursorLocked = true;
  w.world().time().timeScale = 0.0;
  w.host().ads().HideTopBanner();
  startMenu();
  EXPECT_TRUE(w.host().app().cursorVisible);
  EXPECT_FALSE(w.host().app().cursorLocked);
  EXPECT_EQ(w.world().time().timeScale, 1.0);
  EXPECT_EQ(MainMenu::carNumber, 1);
  EXPECT_TRUE(w.host().ads().topBannerShown());
}

struct VolumeCase {
  float volume;
  int soundNoBefore, soundNoAfter;
  bool onFace, offFace;  // the faces afterwards (the scene starts with on shown, off hidden)
};

// soundNo follows the volume only at exactly 0 and exactly 1; at 0.5 it keeps the 7 it had. The
// faces are the scene's own in all three cases, since starting the menu does not set them from the
// volume.
TEST_F(MainMenuTest, StartReadsTheListenerVolumeLeftFromEarlier) {
  for (const VolumeCase& c :
       {VolumeCase{0.0f, 1, 0, true, false}, VolumeCase{1.0f, 0, 1, true, false},
        VolumeCase{0.5f, 7, 7, true, false}}) {
    w.host().audio().volume = c.volume;
    MainMenu::soundNo = c.soundNoBefore;
    startMenu();
    EXPECT_EQ(MainMenu::soundNo, c.soundNoAfter) << c.volume;
    EXPECT_EQ(shown(menu->SoundOnG), c.onFace) << c.volume;
    EXPECT_EQ(shown(menu->SoundOffG), c.offFace) << c.volume;
  }
}

TEST_F(MainMenuTest, StartWithoutAdsServiceSkipsTheBanner) {
  // Only the world's pointer is cleared. The host still owns the service, so its banner can be
  // hidden beforehand and read afterwards.
  w.world().services().ads = nullptr;
  w.host().ads().HideTopBanner();
  startMenu();
  EXPECT_FALSE(w.host().ads().topBannerShown());
  EXPECT_EQ(MainMenu::carNumber, 1);
}

TEST_F(MainMenuTest, LevelWordLoadsTheLevelSceneFiveSecondsLaterWhateverTheLevelsKey) {
  // The menu accepts the word for level 7 even though this key holds 1; the dispatcher does not
  // compare the two.
  w.save().set(keys::levels, 1);
  say("level7");
  w.seconds(4.9);
  EXPECT_EQ(w.world().activeSceneIndex(), 1);
  w.seconds(0.2);
  // Levels 7 and 9 both load scene 2 in these tests, so levelNo is what tells the levels apart and
  // must be set before the load.
  EXPECT_EQ(w.world().activeSceneIndex(), 2);
  EXPECT_EQ(MainMenu::levelNo, 7);
}

// The first word is sent at 0 seconds and the second at 2. At 5.1 the first sequence has loaded
// the scene, with levelNo already changed to 9. The second would load at 7, and the test runs on
// to 8.1 to show that it does not.
TEST_F(MainMenuTest, SecondLevelWordWithinFiveSecondsWinsAndTheSceneLoadsOnce) {
  say("level3");
  w.seconds(2);
  say("level9");
  const auto loads = w.world().loadCount();
  w.seconds(3.1);
  EXPECT_EQ(w.world().activeSceneIndex(), 2);
  EXPECT_EQ(MainMenu::levelNo, 9);
  EXPECT_EQ(w.world().loadCount(), loads + 1);
  w.seconds(3);
  EXPECT_EQ(w.world().loadCount(), loads + 1) << "the second sequence died with the menu";
}

TEST_F(MainMenuTest, LinksOpenOnlyWebAddresses) {
  // One address has a scheme other than the web's, the other contains spaces and a semicolon, and
  // neither is passed on. rateUsUrl keeps the scene's value, so its single opening shows that
  // links still work.
  menu->policyUrl = "file:///etc/passwd";
  menu->moreAppsUrl = "https://example.org/apps; rm -rf ~";
  say("policy");
  say("more");
  EXPECT_TRUE(w.host().app().openedUrls().empty());
  say("rateus");
  EXPECT_EQ(w.host().app().openedUrls().size(), 1u);
}

// ---------------------------------------------------------------- free coins

struct RewardCase {
  const char* name;
  // Decided before the result matters: the notReady row has a Finished result waiting, yet no
  // video is shown and nothing is paid.
  bool ready;
  platform::AdService::RewardResult result;
  // Counted from the 300 coins set in the test, so 1300 means a payment of 1000.
  int coinsAfter;
  int videos;
};

class RewardedCoinsTest : public MenuScene, public testing::WithParamInterface<RewardCase> {};

TEST_P(RewardedCoinsTest, OnlyAFinishedVideoPays) {
  const RewardCase& c = GetParam();
  platform::AdService& ads = w.host().ads();
  ads.setRewardedAvailable(c.ready);
  // The outcome is fixed in advance but takes effect only when the video ends, between the checks
  // at 4.9 and 5.1 seconds.
  ads.setNextRewardResult(c.result);
  w.save().set(keys::coins, 300);
  auto* rc = w.at("@RewardedCoins").getComponent<RewardedCoins>();
  rc->ShowRewardedForCoins();
  w.seconds(4.9);
  EXPECT_EQ(key(keys::coins), 300) << "nothing before the video ends";
  w.seconds(0.2);
  EXPECT_EQ(key(keys::coins), c.coinsAfter);
  EXPECT_EQ(ads.rewardedShown(), c.videos);
  if (c.ready) {
    EXPECT_TRUE(ads.IsRewardedReady("rewardedVideo")) << "the next one was asked for";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Results, RewardedCoinsTest,
    testing::Values(
        RewardCase{"finished", true, platform::AdService::RewardResult::Finished, 1300, 1},
        RewardCase{"skipped", true, platform::AdService::RewardResult::Skipped, 300, 1},
        RewardCase{"failed", true, platform::AdService::RewardResult::Failed, 300, 1},
        RewardCase{"notReady", false, platform::AdService::RewardResult::Finished, 300, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenuTest, VideoRunsInRealTimeAndPaysAcrossAMenuReload) {
  w.save().set(keys::coins, 0);
  w.at("@RewardedCoins").getComponent<RewardedCoins>()->ShowRewardedForCoins();
  // The fixture's menu pointer is not refreshed by this load, so the rest of the test does not use
  // it.
  w.world().requestLoad(1);  // the ads object lives on; the new menu's copy removes itself
  w.frames(2);
  // Set after the reload, because the menu's start puts the time scale back to 1.
  w.world().time().timeScale = 0.0;  // a paused game does not hold the video
  w.seconds(5.1);
  EXPECT_EQ(key(keys::coins), 1000);
  int copies = 0;
  // The cast gives null for other component types, so each RewardedCoins adds one. A second copy
  // left alive could compete for the shared Instance.
  w.world().forEachComponent(
      [&](platform::Component& c) { copies += dynamic_cast<RewardedCoins*>(&c) != nullptr; });
  EXPECT_EQ(copies, 1);
  EXPECT_TRUE(RewardedCoins::Instance);
}

}  // namespace
