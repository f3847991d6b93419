// SPDX-License-Identifier: MIT
// A text that shows a saved value as it is now (the HUD's coin balance), read every frame so a
// payout or a paid continue shows at once.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/text.h"

namespace platform {

class KeyReadout : public Component {
 public:
  std::string key;
  Handle<Text> text;

 protected:
  void onUpdate() override;

 private:
  // What was last written, and where: the number is formatted only when it changes.
  const Text* wroteTo_ = nullptr;
  std::int32_t wrote_ = 0;
};

}  // namespace platform
