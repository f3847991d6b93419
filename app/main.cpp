// The game's entry point: picks the backend and runs the frame loop or a scenario.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "platform/host/game_host.h"
#include "platform/save/save_store.h"
#include "platform/scenario/scenario.h"
#include "platform/window/sound_mixer.h"
#include "platform/window/window.h"
#include "state/selection.h"

namespace {

constexpr int kLevelScene = 2;

// Real-time frames in a window until it closes, the game quits or the time is up.
int runWindow(platform::GameHost& host, platform::Window& window, const Options& opt) {
  platform::SoundMixer sound;
  if (std::string why; !sound.open(why)) std::fprintf(stderr, "stuntdrive: %s\n", why.c_str());
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  double elapsed = 0.0;
  while (window.pollEvents(host) && !host.app().quitRequested()) {
    const auto now = Clock::now();
    // A stall (a dragged window, a debugger) must not turn into one huge step.
    const double dt = std::min(0.1, std::chrono::duration<double>(now - last).count());
    last = now;
    host.step(dt);
    sound.update(host.world());
    window.render(host.world());
    elapsed += dt;
    const bool done = opt.seconds && elapsed >= *opt.seconds;
    if (done && !opt.screenshot.empty()) {
      std::string why;
      if (!window.saveScreenshot(opt.screenshot, why))
        std::fprintf(stderr, "stuntdrive: %s\n", why.c_str());
    }
    window.present();
    if (done) break;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  std::string error;
  if (!parseOptions(std::vector<std::string>(argv + 1, argv + argc), opt, error)) {
    std::fprintf(stderr, "stuntdrive: %s\n%s", error.c_str(), usageText());
    return 2;
  }
  if (opt.help) {
    std::printf("%s", usageText());
    return 0;
  }
  platform::HostOptions ho;
  ho.assetsDir = platform::defaultAssetsDir(argv[0]);
  ho.dataDir =
      opt.dataDir.empty() ? platform::defaultDataDir() : std::filesystem::path(opt.dataDir);
  ho.fps = opt.fps;
  ho.seed = opt.seed;
  platform::GameHost host(ho);
  host.log().setEcho(opt.verbose);
  host.openSave();
  if (opt.car) MainMenuSelection::carNumber = *opt.car;
  if (opt.level) MainMenuSelection::levelNo = *opt.level;

  auto startScene = [&](std::string& why) {
    bool ok;
    if (!opt.scene.empty())
      ok = host.startFile(opt.scene, why);
    else
      ok = host.start(opt.level ? kLevelScene : 0, why);
    if (!ok) why = "stuntdrive: cannot start:\n" + why;
    return ok;
  };
  if (!opt.script.empty()) {
    const std::size_t maxFrames =
        opt.seconds ? static_cast<std::size_t>(std::llround(*opt.seconds * ho.fps)) : 0;
    platform::ScenarioRunner runner;
    if (!runner.load(opt.script, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    return runner.run(host, startScene, maxFrames);
  }

  platform::Window window;
  bool windowed = false;
  if (!opt.headless) {
    std::string why;
    windowed = window.open({}, why);
    if (!windowed && window.openFailedForGood()) {
      std::fprintf(stderr, "stuntdrive: %s\n", why.c_str());
      return 1;
    }
    if (!windowed) {
      std::fprintf(stderr, "stuntdrive: %s; running the headless demo instead\n", why.c_str());
      if (!opt.seconds) opt.seconds = 10.0;
    }
  }
  if (!startScene(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  host.app().launchBrowser = windowed;  // a player at a desktop gets a real browser
  if (windowed) return runWindow(host, window, opt);
  const std::size_t maxFrames =
      opt.seconds ? static_cast<std::size_t>(std::llround(*opt.seconds * ho.fps)) : 0;
  int shownScene = -1;
  for (std::size_t frame = 0; !maxFrames || frame < maxFrames; ++frame) {
    if (host.world().activeSceneIndex() != shownScene) {
      shownScene = host.world().activeSceneIndex();
      std::printf("[%7.2f s] scene %d (%s)\n", host.world().time().unscaledTime, shownScene,
                  host.world().activeSceneName().c_str());
      std::fflush(stdout);
    }
    if (host.app().quitRequested()) break;
    host.step();
  }
  return 0;
}
