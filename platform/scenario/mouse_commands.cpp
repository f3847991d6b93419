// SPDX-License-Identifier: MIT
// Scenario commands for the mouse as a player moves it: the button down, moved and up at a
// window pixel or over a widget, seen by the game as the devices would report it (routed to
// what is under it, or to the 3-D view when nothing is).
#include <cstdio>
#include <memory>
#include <string>

#include "platform/host/game_host.h"
#include "platform/input/recording_input.h"
#include "platform/scenario/scenario.h"
#include "platform/scenario/scenario_support.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer.h"
#include "platform/ui/widget.h"

namespace platform {

namespace {

using R = CommandResult;

// The run's scripted mouse, in front of whatever backend the host reads (none headless, the
// window's in a window run), so its events land after that backend has started the frame.
// Taken away again when the scenario's state goes at the end of the run.
RecordingInput& mouseOf(GameHost& h, ScenarioState& s) {
  if (!s.mouse) {
    InputSystem& system = h.inputSystem();
    s.mouse = std::shared_ptr<RecordingInput>(new RecordingInput(system.backend()),
                                              [&system](RecordingInput* m) {
                                                if (system.backend() == m)
                                                  system.setBackend(m->under());
                                                delete m;
                                              });
    system.setBackend(s.mouse.get());
  }
  return *s.mouse;
}

// Where the command aims: X Y in window pixels, or the centre of the widget on a path.
bool aimAt(GameHost& h, const CommandArgs& a, glm::vec2& pixel, R& r) {
  if (a.words.size() == 2) {
    double x, y;
    if (!parseNumber(a.words[0], x) || !parseNumber(a.words[1], y)) {
      r = R::invalid("mouse down|move X Y takes two numbers (window pixels), or a PATH");
      return false;
    }
    pixel = {static_cast<float>(x), static_cast<float>(y)};
    return true;
  }
  PathTarget t;
  if (!target(h, a.words[0], t, r)) return false;
  const Widget* w = t.object->getComponent<Widget>();
  const Canvas* c = w ? canvasOf(*w) : nullptr;
  if (!c) {
    r = R::invalid(a.words[0] + " carries no widget on a canvas to aim at");
    return false;
  }
  if (!t.object->activeInHierarchy()) {
    r = R::failed(a.words[0] + " to be shown", "it hidden");
    return false;
  }
  pixel = c->toWindow(widgetCentre(*w));
  return true;
}

// mouse down and mouse move: the same aim, a different hand.
template <void (RecordingInput::*hand)(glm::vec2, int)>
R mouseAt(GameHost& h, ScenarioState& s, const CommandArgs& a) {
  glm::vec2 at;
  R r;
  if (!aimAt(h, a, at, r)) return r;
  (mouseOf(h, s).*hand)(at, 0);
  return R::ok();
}

R mouseUp(GameHost& h, ScenarioState& s, const CommandArgs&) {
  mouseOf(h, s).pointerUp();
  return R::ok();
}

// print at PATH: where `mouse down PATH` would aim, in window pixels, for a mouse that is not
// the scenario's (the browser page's tests move the browser's own).
R printAt(GameHost& h, ScenarioState&, const CommandArgs& a) {
  glm::vec2 at;
  R r;
  if (!aimAt(h, a, at, r)) return r;
  std::printf("%s = %.1f %.1f\n", a.words[0].c_str(), at.x, at.y);
  std::fflush(stdout);
  return R::ok();
}

}  // namespace

void addMouseCommands(CommandTable& t) {
  // mouse down X Y | mouse down PATH: the left button goes down there at the next frame.
  t.add({"mouse down", 1, 2, mouseAt<&RecordingInput::pointerDown>});
  // mouse move X Y | mouse move PATH: the mouse, held or not, moves there at the next frame.
  t.add({"mouse move", 1, 2, mouseAt<&RecordingInput::pointerMove>});
  t.add({"mouse up", 0, 0, mouseUp});
  t.add({"print at", 1, 1, printAt});
}

}  // namespace platform
