// SPDX-License-Identifier: MIT
// Which buttons can take the focus, and what the menu keys do with it.
#include "platform/ui/focus_navigator.h"

#include <algorithm>

#include "platform/engine/reflection.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/focus_order.h"
#include "platform/ui/pointer.h"
#include "platform/ui/widget.h"

namespace platform {

namespace {

// A held arrow moves again after this long, then at this interval (unscaled game seconds, so a
// paused game's menu repeats too).
constexpr double kRepeatDelay = 0.4;
constexpr double kRepeatEvery = 0.12;

Widget* widgetOf(Button& b) { return b.object().getComponent<Widget>(); }

bool reachable(World& world, Button& b) {
  Widget* w = widgetOf(b);
  const Canvas* c = w ? canvasOf(*w) : nullptr;
  if (!c || !c->shown()) return false;
  return buttonAtPixel(world, c->toWindow(widgetCentre(*w))) == &b;
}

// From the world's per-type list: a walk of every component with a cast each, twice a frame,
// was most of a headless level's time.
std::vector<FocusPanel*> shownPanels(World& world) {
  std::vector<FocusPanel*> out;
  for (FocusPanel* p : world.componentsOf<FocusPanel>())
    if (p->isActiveAndEnabled()) out.push_back(p);
  return out;
}

Button* buttonOn(const Handle<SceneObject>& o) {
  SceneObject* s = o.get();
  return s ? s->getComponent<Button>() : nullptr;
}

void collect(World& world, SceneObject& o, std::vector<Button*>& out) {
  if (!o.activeInHierarchy()) return;
  if (Button* b = o.getComponent<Button>(); b && b->accepts() && !b->onClick().empty() &&
                                            reachable(world, *b) &&
                                            std::find(out.begin(), out.end(), b) == out.end())
    out.push_back(b);
  for (std::size_t i = 0; i < o.childCount(); ++i) collect(world, *o.child(i), out);
}

const FocusPanel* panelOf(const FocusPanel* p) { return p; }
const FocusPanel* panelOf(const Handle<FocusPanel>& p) { return p.get(); }

// A set of panels, comparable whatever order the world lists them in (a gone one is null).
template <class List>
std::vector<const FocusPanel*> sorted(const List& panels) {
  std::vector<const FocusPanel*> out;
  for (const auto& p : panels) out.push_back(panelOf(p));
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<Widget::Rect> rectsOf(const std::vector<Button*>& buttons) {
  std::vector<Widget::Rect> rects;
  for (Button* b : buttons) rects.push_back(widgetOf(*b)->screenRect());
  return rects;
}

}  // namespace

std::vector<Button*> FocusNavigator::focusable(World& world) {
  std::vector<Button*> found;
  for (FocusPanel* p : shownPanels(world)) collect(world, p->object(), found);
  const std::vector<std::size_t> order = readingOrder(rectsOf(found));
  std::vector<Button*> out;
  for (std::size_t i : order) out.push_back(found[i]);
  return out;
}

bool FocusNavigator::repeats(Key key, double now) {
  if (input_.pressedThisFrame(key)) {
    heldKey_ = key;
    nextRepeat_ = now + kRepeatDelay;
    return true;
  }
  if (heldKey_ == key && input_.held(key) && now >= nextRepeat_) {
    nextRepeat_ = now + kRepeatEvery;
    return true;
  }
  return false;
}

void FocusNavigator::move(World& world, const std::vector<Button*>& buttons, Key key) {
  FocusState& state = world.context<FocusState>();
  const auto at = std::find(buttons.begin(), buttons.end(), state.focused.get());
  const std::size_t from = static_cast<std::size_t>(at - buttons.begin());
  std::optional<std::size_t> to;
  switch (key) {
    case Key::FocusNext:
      to = (from + 1) % buttons.size();
      break;
    case Key::FocusPrev:
      to = (from + buttons.size() - 1) % buttons.size();
      break;
    case Key::MenuUp:
      to = focusStep(rectsOf(buttons), from, FocusMove::Up);
      break;
    case Key::MenuDown:
      to = focusStep(rectsOf(buttons), from, FocusMove::Down);
      break;
    case Key::MenuLeft:
      to = focusStep(rectsOf(buttons), from, FocusMove::Left);
      break;
    default:
      to = focusStep(rectsOf(buttons), from, FocusMove::Right);
      break;
  }
  if (to) state.focused = buttons[*to];
}

void FocusNavigator::frameStart(World& world) {
  FocusState& state = world.context<FocusState>();
  if (state.capturing) return;
  const std::vector<Button*> buttons = focusable(world);
  const std::vector<FocusPanel*> panels = shownPanels(world);

  // The way out that Back would take now: the topmost panel's that a pointer could press.
  Button* way = nullptr;
  for (FocusPanel* p : panels)
    if (Button* b = buttonOn(p->back); b && b->accepts() && reachable(world, *b)) way = b;
  if (input_.pressedThisFrame(Key::Back)) {
    backDown_ = true;
    backAtPress_ = way;
  } else if (backDown_ && !input_.held(Key::Back)) {
    backDown_ = false;
    Button* pressed = backAtPress_.get();
    backAtPress_ = nullptr;
    if (pressed && pressed == way) {
      pressed->tap();
      return;  // the panels changed: the focus is placed again next frame
    }
  }

  if (buttons.empty()) {
    state.focused = nullptr;
    focusAt_.reset();  // nothing was focused: the next panel starts afresh
    return;
  }
  // A panel opened or closed: the focus starts over on what is shown now, not on the top bar
  // that stayed, unless a panel closed and the focus goes back to where it was opened from.
  const std::vector<const FocusPanel*> nowShown = sorted(panels);
  const std::vector<const FocusPanel*> before = sorted(shown_);
  const bool changed = nowShown != before;
  Button* cameBack = nullptr;
  if (changed) {
    // Back on panels left before (a panel closed, BACK pressed): the focus goes back to where
    // it was there, and what was opened from them is forgotten. Else these are new: remember
    // where the focus was on the panels left.
    const auto left = std::find_if(opened_.begin(), opened_.end(),
                                   [&](const Opened& o) { return sorted(o.under) == nowShown; });
    if (left != opened_.end()) {
      cameBack = left->focus.get();
      opened_.erase(left, opened_.end());
    } else if (!before.empty()) {
      // Panels of a scene that has gone are never come back to.
      std::erase_if(opened_, [](const Opened& o) {
        return std::any_of(o.under.begin(), o.under.end(),
                           [](const Handle<FocusPanel>& p) { return !p; });
      });
      opened_.push_back({shown_, state.focused});
    }
    shown_.assign(panels.begin(), panels.end());
  }
  if (changed || std::find(buttons.begin(), buttons.end(), state.focused.get()) == buttons.end()) {
    Button* start = nullptr;
    if (cameBack && std::find(buttons.begin(), buttons.end(), cameBack) != buttons.end())
      start = cameBack;
    // A button that went away under the focus on the same panels (SOUND: ON pressed, SOUND: OFF
    // shown in its place) hands the focus to the one now standing where it was.
    if (!changed && focusAt_)
      for (Button* b : buttons)
        if (widgetOf(*b)->screenRect().contains(*focusAt_)) start = b;
    for (FocusPanel* p : panels)
      if (Button* b = buttonOn(p->first);
          !start && b && std::find(buttons.begin(), buttons.end(), b) != buttons.end())
        start = b;
    state.focused = start ? start : buttons.front();
  }

  // A pointer that moved onto a focusable button takes the focus there.
  if (const PointerState* p = input_.pointer(0); p && p->at != lastPointer_) {
    lastPointer_ = p->at;
    if (Button* b = buttonAtPixel(world, p->at);
        b && std::find(buttons.begin(), buttons.end(), b) != buttons.end())
      state.focused = b;
  }

  const double now = world.time().unscaledTime;
  for (Key k :
       {Key::MenuUp, Key::MenuDown, Key::MenuLeft, Key::MenuRight, Key::FocusNext, Key::FocusPrev})
    if (repeats(k, now)) move(world, buttons, k);
  if (heldKey_ != Key::Count && !input_.held(heldKey_)) heldKey_ = Key::Count;

  if (input_.pressedThisFrame(Key::Confirm))
    if (Button* b = state.focused.get()) b->tap();
  focusAt_.reset();
  if (Button* b = state.focused.get()) {
    const Widget::Rect r = widgetOf(*b)->screenRect();
    focusAt_ = (r.min + r.max) * 0.5f;
  }
}

STUNTDRIVE_REFLECT(FocusPanel) {
  r.field("first", &FocusPanel::first);
  r.field("back", &FocusPanel::back);
}

}  // namespace platform
