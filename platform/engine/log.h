// SPDX-License-Identifier: MIT
// The debug log: plain lines, kept for tests and scenarios, echoed when asked.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Log {
 public:
  void line(std::string_view text);
  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }
  // Echo every line to stdout as it is logged (the headless runner's --verbose).
  void setEcho(bool on) { echo_ = on; }

 private:
  std::vector<std::string> lines_;
  bool echo_ = false;
};

}  // namespace platform
