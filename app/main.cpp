// SPDX-License-Identifier: MIT
// The game's entry point: picks the backend and runs the frame loop or a scenario. The loop only
// polls the window, steps the world (whose systems read the input and route the pointer) and
// presents what was drawn.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/autoplay_run.h"
#include "app/frame_pacer.h"
#include "app/game_classes.h"
#include "app/options.h"
#include "app/replay_report.h"
#include "platform/app/desktop_settings.h"
#include "platform/host/game_host.h"
#include "platform/replay/best_drive.h"
#include "platform/save/save_store.h"
#include "platform/scenario/scenario.h"
#include "platform/window/sdl_audio.h"
#include "platform/window/window.h"
#include "platform/window/window_drawing.h"
#include "state/save_key_kinds.h"
#include "state/selection.h"

namespace {

constexpr int kLevelScene = 2;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// The window as the world's input backend, with its ad cards taking presses first.
void attachWindow(platform::GameHost& host, platform::Window& window) {
  host.inputSystem().setBackend(&window.input());
  host.pointerRouter().overlayPress = [&host, &window](glm::vec2 pixel) {
    return window.pressOverlay(host.world(), pixel);
  };
}

// Between frames the presented picture is gone from the back buffer: draw it again to save it.
bool saveFrame(platform::GameHost& host, platform::Window& window,
               const std::filesystem::path& file, std::string& why) {
  window.render(host.world());
  return window.saveScreenshot(file, why);
}

// Frames that --seconds allows (none: no limit). The options bound both factors, so the
// product fits.
std::optional<std::uint64_t> frameLimit(const Options& opt) {
  if (!opt.seconds) return std::nullopt;
  return static_cast<std::uint64_t>(std::llround(*opt.seconds * opt.fps));
}

// Progress that could not be written by the end of the run (reported by the save store) turns
// a clean exit into exit 3, so a wrapper or a player's script notices.
int finish(platform::GameHost& host, int code) {
  const std::size_t unsaved = host.closeSave();
  return unsaved && code == 0 ? 3 : code;
}

// The settings as the frame should hear and see them; written back to their file when the
// player changed them (the settings panel, F11).
struct SettingsKeeper {
  std::filesystem::path file;
  platform::DesktopSettings saved;

  void frame(platform::GameHost& host, platform::Window& window) {
    platform::DesktopSettings& s = host.settings();
    window.remember(s, false);
    window.apply(s);
    host.audio().master = static_cast<float>(s.master) / 100.0f;
    host.audio().music = static_cast<float>(s.music) / 100.0f;
    host.audio().effects = static_cast<float>(s.effects) / 100.0f;
    if (!(s == saved)) save(s);
  }
  void save(const platform::DesktopSettings& s) {
    std::string why;
    if (!platform::saveSettings(file, s, why)) std::fprintf(stderr, "%s\n", why.c_str());
    saved = s;  // a file that cannot be written is told about once
  }
  void atExit(platform::GameHost& host, platform::Window& window) {
    window.remember(host.settings(), true);
    if (!(host.settings() == saved)) save(host.settings());
  }
};

// Real-time frames in a window until it closes, the game quits or the time is up.
int runWindow(platform::GameHost& host, platform::Window& window, const Options& opt,
              SettingsKeeper& settings) {
  if (opt.seconds && *opt.seconds <= 0) return 0;  // zero seconds: not a single frame
  platform::SdlAudio sound(host.world());  // the mixer joins the world; the device opens aside
  // The render step, for this loop only: closing the save afterwards ends the world.
  platform::WindowDrawing drawing(host.world(), window);
  app::FramePacer pacer(window.refreshRate(), opt.vsync && window.vsyncInEffect(), opt.vsync);
  auto last = Clock::now();
  double elapsed = 0.0;
  while (window.pollEvents(host) && !host.app().quitRequested()) {
    settings.frame(host, window);
    const auto now = Clock::now();
    // A stall (a dragged window, a debugger) must not turn into one huge step.
    const double dt = std::min(0.1, std::chrono::duration<double>(now - last).count());
    last = now;
    host.step(dt);  // draws the frame at its end
    elapsed += dt;
    const bool done = opt.seconds && elapsed >= *opt.seconds;
    if (done && !opt.screenshot.empty()) {
      std::string why;
      if (!window.saveScreenshot(opt.screenshot, why))
        std::fprintf(stderr, "stuntdrive: %s\n", why.c_str());
    }
    window.present();
    if (done) break;
    const double wait = pacer.waitAfterPresent(seconds(Clock::now()));
    if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  }
  return 0;
}

// A scenario drawn in a window: the script's fixed frames, each drawn and presented, so a person
// (or a screenshot) sees what it drives. The window's devices are not read; the script drives.
int runScriptInWindow(platform::GameHost& host, platform::ScenarioRunner& runner,
                      platform::Window& window, const Options& opt,
                      const std::function<bool(std::string&)>& startScene,
                      std::optional<std::uint64_t> maxFrames) {
  window.setReadDevices(false);
  // Heard as in a normal window run, so a recording of the sound card (SDL's disk driver)
  // captures what the script drives.
  platform::SdlAudio sound(host.world());
  platform::WindowDrawing drawing(host.world(), window);  // for this run only, as in runWindow
  runner.afterFrame = [&] {
    window.present();
    return window.pollEvents(host);
  };
  runner.screenshot = [&](const std::filesystem::path& file, std::string& why) {
    return saveFrame(host, window, file, why);
  };
  const int code = runner.run(host, startScene, maxFrames);
  if (!opt.screenshot.empty()) {
    std::string why;
    if (!saveFrame(host, window, opt.screenshot, why))
      std::fprintf(stderr, "stuntdrive: %s\n", why.c_str());
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  registerGameClasses();
  // A write past the file size limit (ulimit -f) is then a failed write, which the save store
  // keeps and reports (exit 3), instead of a signal that kills the game and its progress.
  std::signal(SIGXFSZ, SIG_IGN);
  Options opt;
  std::string error;
  if (!parseOptions(std::vector<std::string>(argv + 1, argv + argc), opt, error)) {
    // A bad value is one line; a flag that is not known at all gets the list of flags.
    std::fprintf(stderr, "stuntdrive: %s\n", error.c_str());
    if (error.rfind("unknown option", 0) == 0) std::fprintf(stderr, "%s", usageText());
    return 2;
  }
  if (opt.help) {
    std::printf("%s", usageText());
    return 0;
  }
  if (opt.version) {
    std::printf("%s", versionText());
    return 0;
  }
  platform::HostOptions ho;
  ho.assetsDir = platform::defaultAssetsDir(argv[0]);
  if (std::error_code ec;
      opt.scene.empty() && !std::filesystem::is_directory(ho.assetsDir / "scenes", ec)) {
    // One line a packager can act on: every place the game looked for its data.
    std::string looked;
    if (const char* env = std::getenv("STUNTDRIVE_ASSETS"); env && *env)
      looked = std::string(env) + " (STUNTDRIVE_ASSETS)";
    else
      for (const std::filesystem::path& p : platform::assetsPlaces(argv[0]))
        looked += (looked.empty() ? "" : ", ") + p.string();
    std::fprintf(stderr, "stuntdrive: the game's data (a folder with scenes/) is not in %s\n",
                 looked.c_str());
    return 2;
  }
  ho.dataDir =
      opt.dataDir.empty() ? platform::defaultDataDir() : std::filesystem::path(opt.dataDir);
  ho.cacheDir = platform::defaultCacheDir();
  ho.fps = opt.fps;
  ho.seed = opt.seed;
  platform::GameHost host(ho);
  host.log().setEcho(opt.verbose);
  host.save().setKeyKinds(saveKeyKind);
  host.openSave();
  // A run nobody watches would play for nothing: its progress could never be kept.
  const bool headless = opt.headless || (!opt.script.empty() && !opt.window);
  if (headless && host.save().heldByAnotherGame()) return 2;
  if (opt.replay && opt.headless)
    return printReplay(host.save().runs(), *opt.replay, opt.car.value_or(1), stdout, stderr);
  if (opt.replay) {
    // Played in the level scene, which then keeps its own flow switched off.
    if (!opt.car) opt.car = 1;
    std::string why;
    if (!platform::bestDrive(host.save().runs(), *opt.replay, *opt.car, why)) {
      std::fprintf(stderr, "stuntdrive: %s\n", why.c_str());
      return finish(host, 2);
    }
    opt.level = *opt.replay;
    ReplaySelection::on = true;
  }
  // --autoplay without a level plays them all, from level 1.
  const bool allLevels = opt.autoplay && !opt.level && opt.scene.empty();
  if (allLevels) opt.level = 1;
  // A level started without the menu gets the car the menu's start picks, as it gets its sound.
  if ((opt.autoplay || opt.level) && !opt.car) opt.car = 1;
  std::unique_ptr<AutoplayRun> autoplay;
  if (opt.autoplay) autoplay = AutoplayRun::follow(host, {.allLevels = allLevels});
  if (opt.car) MainMenuSelection::carNumber = *opt.car;
  if (opt.level) MainMenuSelection::levelNo = *opt.level;
  if (opt.level) MainMenuSelection::takeSoundFrom(host.audio().volume);  // as the menu's start
  auto startScene = [&](std::string& why) {
    bool ok;
    if (!opt.scene.empty())
      ok = host.startFile(opt.scene, why);
    else
      ok = host.start(opt.level ? kLevelScene : 0, why);
    if (!ok) why = "stuntdrive: cannot start:\n" + why;
    return ok;
  };
  // A player's window run reads the settings file; headless and scripted runs keep the defaults,
  // so what a test or a demo does never depends on the machine's settings.
  SettingsKeeper settings;
  if (!opt.headless && opt.script.empty()) {
    std::string why;
    settings.file = platform::defaultSettingsFile();
    host.settings() = platform::loadSettings(settings.file, why);
    if (!why.empty()) std::fprintf(stderr, "%s\n", why.c_str());
    settings.saved = host.settings();
    if (opt.sized) {
      host.settings().width = opt.width;
      host.settings().height = opt.height;
    } else {
      opt.width = host.settings().width;
      opt.height = host.settings().height;
    }
    if (!host.settings().vsync) opt.vsync = false;
  }
  platform::WindowOptions wo;
  wo.vsync = opt.vsync;
  wo.width = opt.width;
  wo.height = opt.height;
  platform::Window window;
  if (!opt.script.empty()) {
    platform::ScenarioRunner runner;
    if (!runner.load(opt.script, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return finish(host, 2);
    }
    int result;
    if (!opt.window) {
      result = runner.run(host, startScene, frameLimit(opt));
    } else if (!window.open(wo, error)) {
      std::fprintf(stderr, "stuntdrive: --window: %s\n", error.c_str());
      return finish(host, 2);
    } else {
      attachWindow(host, window);
      result = runScriptInWindow(host, runner, window, opt, startScene, frameLimit(opt));
    }
    if (autoplay) autoplay->finish();
    return finish(host, result);
  }

  bool windowed = false;
  if (!opt.headless) {
    std::string why;
    windowed = window.open(wo, why);
    if (!windowed && window.openFailedForGood()) {
      std::fprintf(stderr, "stuntdrive: %s\n", why.c_str());
      return 1;
    }
    if (!windowed) {
      // A window was asked for and there is no display: one line and exit 2, like any other
      // request the game cannot meet (tools/run.sh picks the headless demo itself).
      std::fprintf(stderr, "stuntdrive: %s\n", why.c_str());
      return finish(host, 2);
    }
  }
  if (windowed) attachWindow(host, window);
  // While the boot and the menu show, the levels' road trees are made on a worker, so even the
  // first start of a level in the first run ever builds none. Only a window a player watches
  // has that time: a headless or scripted run is not paced, and one that starts in a level
  // needs no other level's tree (one that plays them all in the window does). Not before the
  // window is open: opening it may fork (SDL asks D-Bus, which may launch its daemon), and a
  // child forked while the worker holds a lock (the sanitizers' allocator's, seen) waits on it
  // for ever, and the game with it.
  if (windowed && opt.scene.empty() && (!opt.level || allLevels)) host.prepareRoads(kLevelScene);
  if (!startScene(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return finish(host, 2);
  }
  host.app().launchBrowser = windowed;  // a player at a desktop gets a real browser
  if (windowed) {
    const int code = runWindow(host, window, opt, settings);
    settings.atExit(host, window);
    return finish(host, code);
  }
  const std::optional<std::uint64_t> maxFrames = frameLimit(opt);
  int shownScene = -1;
  for (std::uint64_t frame = 0; !maxFrames || frame < *maxFrames; ++frame) {
    if (host.world().activeSceneIndex() != shownScene) {
      shownScene = host.world().activeSceneIndex();
      std::printf("[%7.2f s] scene %d (%s)\n", host.world().time().unscaledTime, shownScene,
                  host.world().activeSceneName().c_str());
      std::fflush(stdout);
    }
    if (host.app().quitRequested() || (autoplay && autoplay->done())) break;
    host.step();
  }
  return finish(host, autoplay ? autoplay->finish() : 0);
}
