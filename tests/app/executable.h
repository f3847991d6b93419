// SPDX-License-Identifier: MIT
// Runs the game's executable (STUNTDRIVE_EXE, set by the test's build) with arguments and
// returns its exit status and everything it printed.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace executable_testing {

struct Outcome {
  int exit = -1;
  std::string output;  // stdout and stderr together
};

// `env` goes before the command, as `NAME=VALUE` words for the shell.
inline Outcome run(const std::string& args, const std::string& env = "") {
  const std::string cmd = env + " " STUNTDRIVE_EXE " " + args + " 2>&1";
  Outcome r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
  const int status = pclose(p);
  r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace executable_testing
