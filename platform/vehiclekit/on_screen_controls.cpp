// SPDX-License-Identifier: MIT
// The on-screen controls' per-frame state and scene fields.
#include "platform/vehiclekit/on_screen_controls.h"

#include <algorithm>
#include <initializer_list>

#include "platform/app/desktop_settings.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/input/input_state.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widget.h"
#include "platform/vehiclekit/mobile_controller.h"

namespace platform {

// Turns touches and mouse drags into a throttle, a brake flag and a steering value from -1 to 1,
// and keeps the fitting pads on screen. Each frame DrivingButtons notes who is driving, follows
// the mouse and then ramps the throttle; the late update redoes the layout from the settings and
// that note. Brake and steering are worked out when asked for, from the controls' current state.
bool ButtonControl::held() const {
  if (pressed) return true;
  const Button* b = object().getComponent<Button>();
  return b && b->pressed();
}

void SteeringWheel::onUpdate() {
  const float dt = static_cast<float>(world().time().unscaledDeltaTime);
  if (!pressed) {
    const float back = returnRate * dt;
    // Stops at the middle instead of swinging past it: at rate 3, a 0.1 s frame takes 0.2 to 0,
    // not to -0.1.
    input = input > 0.0f ? std::max(0.0f, input - back) : std::min(0.0f, input + back);
  }
  input = std::clamp(input, -1.0f, 1.0f);
  const float angle = -input * maxAngle;
  // The turned_ flag lets the first update through, when the angle may already equal the initial
  // shownAngle_ of 0.
  if (turned_ && angle == shownAngle_) return;  // a wheel at rest is not turned again
  turned_ = true;
  shownAngle_ = angle;
  transform().setLocalEulerAngles({0.0f, 0.0f, angle});
}

void SteeringWheel::pointerPressed(glm::vec2 at) {
  pressed = true;
  pointerDragged(at);
}

void SteeringWheel::pointerDragged(glm::vec2 at) {
  const Widget* w = object().getComponent<Widget>();
  if (!w) return;
  const Widget::Rect r = w->screenRect();
  const float half = (r.max.x - r.min.x) * 0.5f;
  // For a wheel spanning x 100 to 300, a pointer at 250 gives (250 - 200) / 100 = 0.5. A wheel of
  // no width keeps its input.
  if (half > 0.0f) input = std::clamp((at.x - (r.min.x + half)) / half, -1.0f, 1.0f);
}

bool DrivingButtons::brakeHeld() const {
  const ButtonControl* b = brakeButton.get();
  return b && b->held();
}

float DrivingButtons::steer() const {
  if (MobileControllerSetting::of(world()).mode == MobileController::SteeringWheel) {
    const SteeringWheel* w = steeringWheel.get();
    return w ? w->input : 0.0f;
  }
  const ButtonControl* l = leftButton.get();
  const ButtonControl* r = rightButton.get();
  const float pads = (r ? r->input() : 0.0f) - (l ? l->input() : 0.0f);
  // Left and right held together cancel to 0, which lets the mouse's slide steer, just as with
  // neither held.
  return pads != 0.0f ? pads : mouseSteer_;
}

void DrivingButtons::followMouse() {
  const InputState* in = world().services().input;
  const PointerState* mouse = in ? in->pointer(0) : nullptr;
  if (!mouse || !mouse->down) {
    // Forgetting the start point makes the next press choose its own centre.
    mouseFrom_.reset();
    mouseSteer_ = 0.0f;
    return;
  }
  const ButtonControl* gas = gasButton.get();
  const Widget* gasWidget = gas ? gas->object().getComponent<Widget>() : nullptr;
  const Canvas* canvas = gasWidget ? canvasOf(*gasWidget) : nullptr;
  if (!canvas) return;
  const glm::vec2 at = canvas->fromWindow(mouse->at);
  // Only the frame of the press can set the start point, and only over an active pedal. Once set,
  // it holds until release, so the mouse may slide off the pad and still steer.
  for (const ButtonControl* c : {gas, static_cast<const ButtonControl*>(brakeButton.get())}) {
    if (mouseFrom_ || !mouse->pressed || !c) break;
    const Widget* w = c->object().getComponent<Widget>();
    if (w && c->object().activeInHierarchy() && w->screenRect().contains(at)) mouseFrom_ = at.x;
  }
  if (!mouseFrom_) return;
  // With a span of 160, sliding 40 units right gives 0.25. The floor of 1 keeps a zero span from
  // dividing by zero.
  mouseSteer_ = std::clamp((at.x - *mouseFrom_) / std::max(1.0f, mouseSteerSpan), -1.0f, 1.0f);
}

void DrivingButtons::onEnable() {
  world().context<Shown>().buttons = this;
  showLayout();
}

bool DrivingButtons::padsWanted() const {
  const Services& s = world().services();
  const TouchPads when = s.settings ? s.settings->touchPads : TouchPads::On;
  if (when == TouchPads::Auto) return s.input && (s.input->touchSeen || s.input->mouseDriving);
  return when == TouchPads::On;
}

void DrivingButtons::showLayout() {
  if (!padsWanted()) {
    // Every pad goes, listed or not; those that were up come back when the pads are wanted.
    auto hide = [&](SceneObject* o) {
      // Skipping inactive objects keeps this list free of duplicates, as the layout runs every
      // frame, and leaves out pads that were already off.
      if (!o || !o->activeSelf()) return;
      o->setActive(false);
      hiddenPads_.push_back(o);
    };
    for (const auto* list : {&touchPads, &wheelPads, &gasPads})
      for (const auto& h : *list) hide(h.get());
    for (Component* c :
         std::initializer_list<Component*>{gasButton.get(), brakeButton.get(), leftButton.get(),
                                           rightButton.get(), steeringWheel.get()})
      if (c) hide(&c->object());
    return;
  }
  // Restoring comes before the lists below, which then switch off whatever belongs to the other
  // layout if the setting changed meanwhile.
  for (const auto& h : hiddenPads_)
    if (SceneObject* o = h.get()) o->setActive(true);
  hiddenPads_.clear();
  const bool wheel = MobileControllerSetting::of(world()).mode == MobileController::SteeringWheel;
  auto show = [](const std::vector<Handle<SceneObject>>& list, auto&& on) {
    for (const auto& h : list)
      if (SceneObject* o = h.get(); o && o->activeSelf() != on(*o)) o->setActive(on(*o));
  };
  show(touchPads, [&](SceneObject&) { return !wheel; });
  show(wheelPads, [&](SceneObject&) { return wheel; });
  const ButtonControl* gas = gasButton.get();
  // With no gas button set, every listed gas pad is hidden.
  show(gasPads, [&](SceneObject& o) { return gas && &gas->object() == &o; });
}

void DrivingButtons::onDisable() {
  Shown& shown = world().context<Shown>();
  // Another DrivingButtons enabled later may have taken the slot, and must keep it.
  if (shown.buttons == this) shown.buttons = nullptr;
  gas_ = 0.0f;
}

// A mouse player has no keys to drive with, so a press on the 3-D view asks for the pads;
// a keyboard or pad player who clicked the window (to give it the focus) drives them away again.
void DrivingButtons::noteDriver() {
  InputState* in = world().services().input;
  if (!in) return;
  // When neither branch applies the flag keeps its value, so the pads stay up while a mouse player
  // pauses.
  if (in->mouseOnView)
    in->mouseDriving = true;
  else if (in->throttle != 0.0f || in->brake != 0.0f || in->steer != 0.0f)
    in->mouseDriving = false;
}

void DrivingButtons::onUpdate() {
  noteDriver();
  followMouse();
  const float dt = static_cast<float>(world().time().deltaTime);
  const ButtonControl* gas = gasButton.get();
  // At the default rates, full throttle takes half a second to build and a quarter to fade. Scaled
  // time is used, unlike the wheel's return.
  if (gas && gas->held())
    gas_ = std::min(1.0f, gas_ + gasRise * dt);
  else
    gas_ = std::max(0.0f, gas_ - gasFall * dt);
}

STUNTDRIVE_REFLECT(ButtonControl) { r.field("pressed", &ButtonControl::pressed); }

STUNTDRIVE_REFLECT(SteeringWheel) {
  r.field("input", &SteeringWheel::input);
  r.field("pressed", &SteeringWheel::pressed);
  r.field("returnRate", &SteeringWheel::returnRate);
  r.field("maxAngle", &SteeringWheel::maxAngle);
}

STUNTDRIVE_REFLECT(DrivingButtons) {
  r.field("gasButton", &DrivingButtons::gasButton);
  r.field("brakeButton", &DrivingButtons::brakeButton);
  r.field("leftButton", &DrivingButtons::leftButton);
  r.field("rightButton", &DrivingButtons::rightButton);
  r.field("steeringWheel", &DrivingButtons::steeringWheel);
  r.field("gasRise", &DrivingButtons::gasRise);
  r.field("gasFall", &DrivingButtons::gasFall);
  r.field("mouseSteerSpan", &DrivingButtons::mouseSteerSpan);
  r.field("touchPads", &DrivingButtons::touchPads);
  r.field("wheelPads", &DrivingButtons::wheelPads);
  r.field("gasPads", &DrivingButtons::gasPads);
}

}  // namespace platform
