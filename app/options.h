// SPDX-License-Identifier: MIT
// The command line of the game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Options {
  bool headless = false;
  std::string dataDir;
  std::optional<double> seconds;
  double fps = 60.0;
  std::uint64_t seed = 0x5eed;
  std::string script;
  std::string scene;
  std::optional<int> car;
  std::optional<int> level;
  bool verbose = false;
  bool autoplay = false;      // the autopilot drives the player's car
  std::optional<int> replay;  // --replay LEVEL: the best run of that level (headless: told)
  std::string screenshot;     // window runs: the last frame as a PNG when the run ends
  bool window = false;        // a --script run drawn in a real window
  bool vsync = true;
  int width = 1280, height = 720;  // the window's first size
  bool sized = false;              // --size given: it wins over the remembered size
  bool help = false;
  bool version = false;
};

// False with the reason for a flag it does not know or a value that does not parse.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
const char* usageText();
// "stuntdrive 1.0", what --version prints.
const char* versionText();
