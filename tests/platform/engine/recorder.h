// SPDX-License-Identifier: MIT
// A behaviour that writes every lifecycle call into a shared journal, for order tests.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/behaviour.h"

namespace enginetest {

using Journal = std::vector<std::string>;

class Recorder : public platform::Behaviour {
 public:
  Recorder(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  int updates = 0;

 protected:
  void onWake() override { note("wake"); }
  void onEnable() override { note("enable"); }
  void onStart() override { note("start"); }
  void onUpdate() override {
    if (updates++ == 0) note("update");
  }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }

 private:
  void note(const char* what) { journal_.push_back(name_ + "." + what); }
  Journal& journal_;
  std::string name_;
};

}  // namespace enginetest
