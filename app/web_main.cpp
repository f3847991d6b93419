// SPDX-License-Identifier: MIT
// The browser build's entry point. The page's address stands for the command line (read into
// the same options the desktop's flags give), the save folder is the page's lasting storage,
// and the frame loop is the browser's: one frame per animation frame, through
// emscripten_set_main_loop, since a page that never returns from main draws nothing.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay_run.h"
#include "app/game_classes.h"
#include "app/options.h"
#include "app/url_options.h"
#include "platform/app/desktop_settings.h"
#include "platform/host/game_host.h"
#include "platform/save/save_store.h"
#include "platform/scenario/scenario.h"
#include "platform/web/browser_page.h"
#include "platform/window/sdl_audio.h"
#include "platform/window/window.h"
#include "platform/window/window_drawing.h"
#include "state/save_key_kinds.h"
#include "state/save_keys.h"
#include "state/selection.h"

namespace {

constexpr int kLevelScene = 2;

// Everything the frames use. It lives until the page closes: emscripten_set_main_loop leaves
// main without unwinding its stack, so nothing here may sit on main's stack.
struct Page {
  Options opt;
  std::unique_ptr<platform::GameHost> host;
  std::unique_ptr<AutoplayRun> autoplay;
  platform::Window window;
  std::unique_ptr<platform::SdlAudio> sound;
  std::unique_ptr<platform::WindowDrawing> drawing;
  std::filesystem::path settingsFile;
  platform::DesktopSettings savedSettings;
  double last = 0.0;  // ms, the browser's clock
  std::uint64_t frames = 0;
  double workMs = 0.0;  // spent in the frames' steps and draw calls
  int shownScene = -1;
  bool ended = false;
  platform::ScenarioState asked;  // what Module.ask's lines remember between them
};

Page* page = nullptr;

void keepSettings(Page& p) {
  platform::DesktopSettings& s = p.host->settings();
  // The canvas follows the page's size (the page's style sets it); the settings only hear it.
  p.window.remember(s, true);
  p.window.apply(s);
  p.host->audio().master = static_cast<float>(s.master) / 100.0f;
  p.host->audio().music = static_cast<float>(s.music) / 100.0f;
  p.host->audio().effects = static_cast<float>(s.effects) / 100.0f;
  if (s == p.savedSettings) return;
  std::string why;
  if (platform::saveSettings(p.settingsFile, s, why))
    platform::web::flushStorage();
  else
    std::fprintf(stderr, "%s\n", why.c_str());
  p.savedSettings = s;  // a file that cannot be written is told about once
}

// The autoplay run's end: its results table, the save closed and copied to the storage, and no
// more frames. The page stays as it was last drawn.
void endRun(Page& p) {
  // A page cannot close its own tab: the player is told the game has ended instead.
  if (!p.autoplay)
    platform::web::showPageMessage("Stunt Drive has ended. Reload the page to play again.");
  const int code = p.autoplay ? p.autoplay->finish() : 0;
  p.drawing.reset();
  p.sound.reset();
  const std::size_t unsaved = p.host->closeSave();
  platform::web::flushStorage();
  std::printf("run ended: exit code %d\n", unsaved && code == 0 ? 3 : code);
  std::fflush(stdout);
  p.ended = true;
  emscripten_cancel_main_loop();
}

void frame() {
  Page& p = *page;
  if (p.host->world().activeSceneIndex() != p.shownScene) {
    p.shownScene = p.host->world().activeSceneIndex();
    std::printf("[%7.2f s] scene %d (%s)\n", p.host->world().time().unscaledTime, p.shownScene,
                p.host->world().activeSceneName().c_str());
    std::fflush(stdout);
  }
  if (!p.window.pollEvents(*p.host) || p.host->app().quitRequested() ||
      (p.autoplay && p.autoplay->done())) {
    endRun(p);
    return;
  }
  keepSettings(p);
  const double now = emscripten_get_now();
  // A tab in the background gets no frames: coming back must not be one huge step.
  const double dt = std::min(0.1, (now - p.last) / 1000.0);
  p.last = now;
  p.host->step(dt);  // draws the frame at its end; the browser shows it when this returns
  p.window.present();
  p.workMs += emscripten_get_now() - now;
  platform::web::countFrame(++p.frames, p.workMs);
}

// A line of a scenario that only looks, asked by the page's script between two frames: a print
// prints as on the desktop, and what failed says so on the console.
int answer(const std::string& line) {
  Page& p = *page;
  std::string why;
  int code = 2;
  if (p.ended)
    why = "the run has ended";
  else
    code = platform::ScenarioRunner::ask(*p.host, p.asked, line, why);
  if (code != 0) std::fprintf(stderr, "ask: %s: %s\n", line.c_str(), why.c_str());
  return code;
}

// Says why the page cannot run, over the canvas and on the console.
int refuse(const std::string& why) {
  platform::web::showPageMessage(why);
  return 1;
}

}  // namespace

int main() {
  registerGameClasses();
  page = new Page;
  Page& p = *page;
  std::vector<std::string> ignored;
  readUrlOptions(platform::web::pageQuery(), p.opt, ignored);
  for (const std::string& line : ignored) std::fprintf(stderr, "stuntdrive: %s\n", line.c_str());

  platform::HostOptions ho;
  ho.assetsDir = "/assets";
  ho.dataDir = platform::web::kLastingFolder;
  ho.fps = p.opt.fps;
  ho.seed = p.opt.seed;
  p.host = std::make_unique<platform::GameHost>(ho);
  platform::GameHost& host = *p.host;
  host.save().setKeyKinds(saveKeyKind);
  if (const std::string problem = platform::web::storageProblem(); !problem.empty()) {
    std::fprintf(stderr,
                 "save: this browser keeps no storage for the page (%s); playing on, but the "
                 "progress will be gone when the page closes\n",
                 problem.c_str());
    platform::web::showPageNotice(
        "This browser does not let the game keep its progress here: you can play, but it will "
        "be gone when the page closes.");
  }
  host.openSave();
  host.save().afterCommit = [] { platform::web::flushStorage(); };
  // What the page found kept from an earlier visit, in one line its tests can read.
  std::printf("save: %d coins\n", host.save().get(keys::coins));

  // As the desktop's flags: --autoplay without a level plays them all, and a level started
  // without the menu gets the car and the sound the menu's start would give it.
  const bool allLevels = p.opt.autoplay && !p.opt.level;
  if (allLevels) p.opt.level = 1;
  if ((p.opt.autoplay || p.opt.level) && !p.opt.car) p.opt.car = 1;
  if (p.opt.autoplay) p.autoplay = AutoplayRun::follow(host, {.allLevels = allLevels});
  if (p.opt.car) MainMenuSelection::carNumber = *p.opt.car;
  if (p.opt.level) MainMenuSelection::levelNo = *p.opt.level;
  if (p.opt.level) MainMenuSelection::takeSoundFrom(host.audio().volume);

  std::string why;
  p.settingsFile = std::filesystem::path(platform::web::kLastingFolder) / "settings";
  host.settings() = platform::loadSettings(p.settingsFile, why);
  if (!why.empty()) std::fprintf(stderr, "%s\n", why.c_str());
  host.settings().fullscreen = false;  // only a player's touch may ask the browser for it
  platform::web::pageSize(host.settings().width, host.settings().height);
  p.savedSettings = host.settings();

  platform::WindowOptions wo;
  wo.width = host.settings().width;
  wo.height = host.settings().height;
  if (!p.window.open(wo, why)) return refuse(why);
  host.inputSystem().setBackend(&p.window.input());
  host.pointerRouter().overlayPress = [](glm::vec2 pixel) {
    return page->window.pressOverlay(page->host->world(), pixel);
  };
  if (!host.start(p.opt.level ? kLevelScene : 0, why)) return refuse("cannot start:\n" + why);
  host.app().launchBrowser = true;  // an address opens in a new tab
  p.sound = std::make_unique<platform::SdlAudio>(host.world());
  p.drawing = std::make_unique<platform::WindowDrawing>(host.world(), p.window);
  // A screenshot asked for lands in the page's memory, drawn again as on the desktop: between
  // two frames the canvas's picture is the browser's.
  p.asked.screenshot = [](const std::filesystem::path& file, std::string& why) {
    page->window.render(page->host->world());
    return page->window.saveScreenshot(file, why);
  };
  platform::web::answerQuestions(answer);
  p.last = emscripten_get_now();
  emscripten_set_main_loop(frame, 0, 1);
  return 0;
}
