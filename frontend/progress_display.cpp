// SPDX-License-Identifier: MIT
// One step of the bar per frame. The full test is made before adding, so the frame that crosses
// 100 shows the value it reached (101% may show) and "DONE!" comes the frame after.
#include "frontend/progress_display.h"

#include <cmath>
#include <string>

#include "platform/ui/image.h"
#include "platform/ui/text.h"

using platform::Image;
using platform::Text;

namespace {
std::string percentText(float amount) {
  // Truncated toward zero; clamped first so that a runaway value cannot overflow the integer.
  const double t = std::trunc(std::fmax(-1e15, std::fmin(1e15, static_cast<double>(amount))));
  return std::to_string(static_cast<long long>(t)) + "%";
}
}  // namespace

void ProgressDisplay::onUpdate() {
  Text* indicator = textindicator ? textindicator->getComponent<Text>() : nullptr;
  if (currentamount < 100.0f) {
    currentamount += speed * deltaTime();
    if (indicator) indicator->text = percentText(currentamount);
    if (textloading) textloading->setActive(true);
  } else {
    if (textloading) textloading->setActive(false);
    if (indicator) indicator->text = "DONE!";
    whenFull();
  }
  if (loadingbar)
    if (Image* bar = loadingbar->getComponent<Image>()) bar->fillAmount = currentamount / 100.0f;
}
