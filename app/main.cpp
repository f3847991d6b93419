// The game's entry point: picks the backend and runs the frame loop or a scenario.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "platform/host/game_host.h"
#include "platform/scenario/scenario.h"
#include "platform/save/save_store.h"
#include "state/selection.h"

namespace {
constexpr int kLevelScene = 2;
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
  if (!opt.headless) {
    // The window backend arrives with the renderer; until then the game shows its headless demo.
    std::fprintf(stderr, "stuntdrive: no window backend in this build; running headless\n");
    opt.headless = true;
    if (!opt.seconds && opt.script.empty()) opt.seconds = 10.0;
  }

  platform::HostOptions ho;
  ho.assetsDir = platform::defaultAssetsDir(argv[0]);
  ho.dataDir = opt.dataDir.empty() ? platform::defaultDataDir() : std::filesystem::path(opt.dataDir);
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
  const std::size_t maxFrames =
      opt.seconds ? static_cast<std::size_t>(std::llround(*opt.seconds * ho.fps)) : 0;

  if (!opt.script.empty()) {
    platform::ScenarioRunner runner;
    if (!runner.load(opt.script, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    return runner.run(host, startScene, maxFrames);
  }

  if (!startScene(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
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
