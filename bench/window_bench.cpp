// SPDX-License-Identifier: MIT
// Frame times of the real window under a (virtual) display: the menu and a played level, each
// over 600 frames at 1280 x 720 with vsync off, split into the simulation (the world's frame)
// and the drawing (render and present). Not a Google Benchmark: the figures wanted are the
// median and the 99th percentile of single frames, and the peak resident memory of the process.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build/default/bench/window_bench [FRAMES [LEVELS [WxH]]]
//
// LEVELS is a comma-separated list of the levels to play (13 when not given), each measured on
// its own line; WxH the window's size (1280x720 when not given). With STUNTDRIVE_BENCH_TREES=1
// the menu is measured four times, taking turns with and without the levels' road trees being
// made on the worker all the while (as they are while a player's menu shows).
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/game_classes.h"
#include "platform/host/game_host.h"
#include "platform/physics/triangle_shape.h"
#include "platform/vehiclekit/car_controller.h"
#include "platform/window/window.h"
#include "platform/window/window_drawing.h"
#include "state/selection.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

struct Run {
  std::vector<double> sim, draw, total;
  double cpuPerFrame = 0.0;  // ms of the process's CPU (all threads: the rasteriser's too)
};

double cpuMs() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(use.ru_utime) + ms(use.ru_stime);
}

Run measure(platform::GameHost& host, platform::Window& window, int warmup, int frames,
            bool drive) {
  Run r;
  double cpuStart = 0.0;
  for (int i = 0; i < warmup + frames; ++i) {
    if (i == warmup) cpuStart = cpuMs();
    const auto t0 = Clock::now();
    window.pollEvents(host);
    if (drive)  // full throttle, as a scenario's `drive` does
      host.world().forEachComponent([](platform::Component& c) {
        if (auto* car = dynamic_cast<platform::CarController*>(&c);
            car && car->isActiveAndEnabled())
          car->setKeyboardInput(1.0f, 0.0f, 0.0f);
      });
    host.step();
    const auto t1 = Clock::now();
    window.render(host.world());
    window.present();
    const auto t2 = Clock::now();
    if (i < warmup) continue;
    r.sim.push_back(ms(t1 - t0));
    r.draw.push_back(ms(t2 - t1));
    r.total.push_back(ms(t2 - t0));
  }
  r.cpuPerFrame = (cpuMs() - cpuStart) / frames;
  return r;
}

void report(const char* name, const Run& r) {
  std::printf(
      "%-8s frames %zu  total median %6.2f ms p99 %6.2f ms | simulation median %6.2f p99 %6.2f | "
      "rendering median %6.2f p99 %6.2f | %5.1f fps | cpu %6.2f ms a frame\n",
      name, r.total.size(), quantile(r.total, 0.5), quantile(r.total, 0.99), quantile(r.sim, 0.5),
      quantile(r.sim, 0.99), quantile(r.draw, 0.5), quantile(r.draw, 0.99),
      1000.0 / quantile(r.total, 0.5), r.cpuPerFrame);
}

// The menu measured while the worker makes the levels' road trees over and over, as the game
// makes them once at start-up: what the worker costs the frames it overlaps.
Run measureWhileTreesBuild(platform::GameHost& host, platform::Window& window, int frames) {
  std::atomic<bool> done{false};
  std::atomic<int> rounds{0};
  const platform::SceneLibrary library = host.scenes();
  std::thread again([&] {
    while (!done) {
      platform::TriangleTrees trees;  // afresh each time: nothing made before is reused
      trees.prepare([&library](const auto& each) { library.levelRoads(2, each); }, glm::vec3(1.0f));
      trees.waitPrepared();
      ++rounds;
    }
  });
  Run r = measure(host, window, 60, frames, false);
  done = true;
  again.join();
  std::printf("(the worker made the twenty roads' trees %d times meanwhile)\n", rounds.load());
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  registerGameClasses();
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
  std::vector<int> levels;
  for (const char* p = argc > 2 ? argv[2] : "13"; *p;) {
    levels.push_back(std::clamp(std::atoi(p), 1, 20));
    while (*p && *p != ',') ++p;
    if (*p) ++p;
  }
  platform::HostOptions o;
  o.assetsDir = platform::defaultAssetsDir(argv[0]);
  platform::GameHost host(o);
  host.openSave();
  platform::Window window;
  platform::WindowOptions wo;
  wo.vsync = false;
  if (argc > 3) std::sscanf(argv[3], "%dx%d", &wo.width, &wo.height);
  std::string why;
  if (!window.open(wo, why)) {
    std::fprintf(stderr, "window_bench: %s\n", why.c_str());
    return 1;
  }
  if (!host.start(1, why)) {
    std::fprintf(stderr, "window_bench: %s\n", why.c_str());
    return 1;
  }
  // Drawn as in the game (the wheels are placed), but each frame's drawing is timed apart.
  platform::WindowDrawing drawing(host.world(), window, false);
  report("menu", measure(host, window, 60, frames, false));
  if (const char* trees = std::getenv("STUNTDRIVE_BENCH_TREES"); trees && *trees == '1') {
    report("menu+trees", measureWhileTreesBuild(host, window, frames));
    report("menu", measure(host, window, 60, frames, false));
    report("menu+trees", measureWhileTreesBuild(host, window, frames));
  }
  for (int level : levels) {
    // Level 13 has no time limit: every frame measured is a played one. Others may end or
    // fail within the frames measured; what is drawn then is still the level.
    MainMenuSelection::levelNo = level;
    MainMenuSelection::carNumber = 1;
    if (!host.world().loadNow(2, &why)) {
      std::fprintf(stderr, "window_bench: %s\n", why.c_str());
      return 1;
    }
    const std::string name = "level " + std::to_string(level);
    report(name.c_str(), measure(host, window, 240, frames, true));
    host.world().forEachComponent([](platform::Component& c) {
      if (auto* car = dynamic_cast<platform::CarController*>(&c); car && car->isActiveAndEnabled())
        std::printf("the car drove at %.0f km/h at the end\n", car->speed);
    });
  }
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  std::printf("peak resident memory %.1f MB\n", static_cast<double>(use.ru_maxrss) / 1024.0);
  return 0;
}
