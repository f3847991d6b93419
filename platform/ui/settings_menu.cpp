// SPDX-License-Identifier: MIT
// The settings screen's buttons, labels and key capture, and the controls screen's lines.
#include "platform/ui/settings_menu.h"

#include <algorithm>
#include <array>

#include "platform/app/desktop_settings.h"
#include "platform/engine/reflection.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"
#include "platform/ui/button.h"
#include "platform/ui/focus_navigator.h"
#include "platform/ui/text.h"

namespace platform {

namespace {

// Buttons on the settings screen call in here by operation name and word, and their edits go
// straight into the shared DesktopSettings, so a change needs no separate commit. Labels aren't
// pushed by those edits: while a screen shows, onUpdate rewrites them each frame from the live
// values. Rebinding spans several frames, with Rebind arming waiting_ and onUpdate later storing
// the first key or pad button that goes down. While it waits, FocusState::capturing is set, so
// each path that ends the wait has to clear both.
constexpr std::array<std::array<int, 2>, 4> kSizes = {
    {{1280, 720}, {1600, 900}, {1920, 1080}, {960, 540}}};

// Works byte by byte. The lambda takes unsigned char because std::toupper is undefined for
// negative values, which a plain char can hold.
std::string upper(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

// Joins the keys first, then the pad buttons: key "N" with button "x" gives "N, pad x", the button
// alone gives "pad x", and a control with no input gives "-".
std::string inputs(const Bindings& b, Key k) {
  std::string out;
  for (const std::string& s : b.keysOf(k)) out += (out.empty() ? "" : ", ") + s;
  for (const std::string& s : b.buttonsOf(k)) out += (out.empty() ? "pad " : ", pad ") + s;
  return out.empty() ? "-" : out;
}

// The clamp can shift the grid: 95 goes up to 100, and the next step down gives 90, not 95.
void step(int& percent, int by) { percent = std::clamp(percent + by, 0, 100); }

}  // namespace

// May be null when the run has no settings, so each caller tests it before use.
DesktopSettings* SettingsMenu::settings() const { return world().services().settings; }

void SettingsMenu::Open() {
  if (SceneObject* p = panel.get()) p->setActive(true);
}

// Also abandons a rebind that is still waiting. Otherwise the next key pressed after closing would
// be bound, and capturing would stay set. The controls screen is left as it is.
void SettingsMenu::Close() {
  waiting_ = Key::Count;
  world().context<FocusState>().capturing = false;
  if (SceneObject* p = panel.get()) p->setActive(false);
}

void SettingsMenu::ShowControls() {
  if (SceneObject* c = controls.get()) c->setActive(true);
}

void SettingsMenu::HideControls() {
  if (SceneObject* c = controls.get()) c->setActive(false);
}

// Words are matched exactly and at most one test succeeds; an unknown word changes nothing.
void SettingsMenu::Change(const std::string& what) {
  DesktopSettings* s = settings();
  if (!s) return;
  if (what == "master-") step(s->master, -10);
  if (what == "master+") step(s->master, 10);
  if (what == "music-") step(s->music, -10);
  if (what == "music+") step(s->music, 10);
  if (what == "effects-") step(s->effects, -10);
  if (what == "effects+") step(s->effects, 10);
  if (what == "fullscreen") s->fullscreen = !s->fullscreen;
  if (what == "vsync") s->vsync = !s->vsync;
  if (what == "shadows")  // off, low, high, off...
    s->shadows = s->shadows == ShadowQuality::Off   ? ShadowQuality::Low
                 : s->shadows == ShadowQuality::Low ? ShadowQuality::High
                                                    : ShadowQuality::Off;
  if (what == "touchpads")  // auto, on, off, auto...
    s->touchPads = s->touchPads == TouchPads::Auto ? TouchPads::On
                   : s->touchPads == TouchPads::On ? TouchPads::Off
                                                   : TouchPads::Auto;
  if (what == "reset") s->bindings = Bindings::defaults();
  if (what == "window") {
    // Finds the current size in kSizes and moves to the next: 1600 x 900 is at 1, so 1920 x 1080
    // follows, and from the last, 960 x 540, (3 + 1) % 4 wraps to 1280 x 720. A size not in the
    // list leaves i at kSizes.size().
    std::size_t i = 0;
    while (i < kSizes.size() && !(kSizes[i][0] == s->width && kSizes[i][1] == s->height)) ++i;
    const auto& next = kSizes[i == kSizes.size() ? 0 : (i + 1) % kSizes.size()];  // odd: first
    s->width = next[0];
    s->height = next[1];
  }
}

// Arms the capture; asking again for another control simply moves the wait to it. A word that maps
// to Key::Count cancels a pending wait instead of starting one.
void SettingsMenu::Rebind(const std::string& control) {
  waiting_ = keyFromWord(control);
  askedAt_ = world().time().frameCount;
  world().context<FocusState>().capturing = waiting_ != Key::Count;
}

// An empty result means there is nothing to say, and refresh then keeps the label's present text.
// With music at 80, "music" gives "MUSIC 80%" while "music+" gives just "+".
std::string SettingsMenu::describe(const std::string& operation, const std::string& w) const {
  const DesktopSettings* s = settings();
  if (!s) return {};
  auto percent = [](const char* name, int v) {
    return std::string(name) + " " + std::to_string(v) + "%";
  };
  if (operation == "Rebind") {
    const Key k = keyFromWord(w);
    if (k == Key::Count) return {};
    return upper(keyTitle(k)) + ": " +
           (k == waiting_ ? "PRESS A KEY OR BUTTON" : inputs(s->bindings, k));
  }
  if (w == "master-" || w == "master+") return w.back() == '-' ? "-" : "+";
  if (w == "music-" || w == "music+") return w.back() == '-' ? "-" : "+";
  if (w == "effects-" || w == "effects+") return w.back() == '-' ? "-" : "+";
  if (w == "master") return percent("MASTER", s->master);
  if (w == "music") return percent("MUSIC", s->music);
  if (w == "effects") return percent("EFFECTS", s->effects);
  if (w == "fullscreen") return std::string("FULLSCREEN: ") + (s->fullscreen ? "ON" : "OFF");
  if (w == "vsync") return std::string("VSYNC: ") + (s->vsync ? "ON" : "OFF");
  if (w == "shadows") return "SHADOWS: " + upper(shadowQualityWord(s->shadows));
  if (w == "touchpads")
    return std::string("TOUCH PADS: ") + (s->touchPads == TouchPads::Auto ? "AUTO"
                                          : s->touchPads == TouchPads::On ? "ON"
                                                                          : "OFF");
  if (w == "window")
    return "WINDOW: " + std::to_string(s->width) + " x " + std::to_string(s->height);
  if (w == "reset") return "RESET CONTROLS";
  return {};
}

void SettingsMenu::refresh() {
  const DesktopSettings* s = settings();
  if (!s) return;
  // Each button's label, and each value text (an object named after its word, "master").
  std::vector<SceneObject*> open;
  for (const Handle<SceneObject>* h : {&panel, &controls})
    if (SceneObject* o = h->get()) open.push_back(o);
  // An explicit stack walks both screens to any depth, inactive objects included, so a screen's
  // labels are already right when it is shown.
  while (!open.empty()) {
    SceneObject* o = open.back();
    open.pop_back();
    for (std::size_t i = 0; i < o->childCount(); ++i) open.push_back(o->child(i));
    const Button* b = o->getComponent<Button>();
    if (!b || b->clickClass != "SettingsMenu") continue;
    SceneObject* label = nullptr;
    // No break here: if several children are called "Label", the last one is used.
    for (std::size_t i = 0; i < o->childCount(); ++i)
      if (o->child(i)->name() == "Label") label = o->child(i);
    const std::string said = describe(b->clickOperation, b->clickText);
    if (Text* t = label ? label->getComponent<Text>() : nullptr; t && !said.empty()) t->text = said;
  }
  // Only direct children of the panel are looked at, and the name has to equal the word exactly.
  for (const char* value : {"master", "music", "effects"})
    if (SceneObject* p = panel.get())
      for (std::size_t i = 0; i < p->childCount(); ++i)
        if (p->child(i)->name() == value)
          if (Text* t = p->child(i)->getComponent<Text>()) t->text = describe("", value);
  if (Text* t = conflicts.get()) {
    std::string line;
    // The qualifier is needed because the member `conflicts` hides the function of that name. With
    // no conflicts the line stays empty, which clears an earlier warning.
    for (const BindingConflict& c : platform::conflicts(s->bindings))
      line += (line.empty() ? "" : "; ") + upper(keyTitle(c.a)) + " AND " + upper(keyTitle(c.b)) +
              " SHARE " + upper(c.input);
    t->text = line;
  }
  const std::vector<Key>& keys = rebindable();
  // Rows pair with rebindable() by index. Surplus rows are blanked, and controls beyond the last
  // row aren't listed.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (SceneObject* row = rows[i].get())
      if (Text* t = row->getComponent<Text>())
        t->text = i < keys.size() ? upper(keyTitle(keys[i])) + "   " + inputs(s->bindings, keys[i])
                                  : std::string();
}

void SettingsMenu::onUpdate() {
  // The strict comparison skips the frame of the request, since the press that chose the button
  // could still be in keyDown or padDown.
  if (waiting_ != Key::Count && world().time().frameCount > askedAt_) {
    const InputState* in = world().services().input;
    DesktopSettings* s = settings();
    if (in && s && (!in->keyDown.empty() || !in->padDown.empty())) {
      // A key replaces the control's keys, a pad button its buttons; the other kind stays.
      if (!in->keyDown.empty())
        s->bindings.keysOf(waiting_) = {in->keyDown};
      else
        s->bindings.buttonsOf(waiting_) = {in->padDown};
      waiting_ = Key::Count;
      world().context<FocusState>().capturing = false;
    }
  }
  // The labels are written while a screen of them shows: hidden, they were rebuilt every
  // frame of play for nobody (a tenth of a headless level frame).
  auto shows = [](const Handle<SceneObject>& h) {
    const SceneObject* o = h.get();
    return o && o->activeInHierarchy();
  };
  if (shows(panel) || shows(controls)) refresh();
}

// Clears capturing only if this menu was the one waiting, so a capture begun elsewhere isn't cut
// short.
void SettingsMenu::onDisable() {
  if (waiting_ != Key::Count) world().context<FocusState>().capturing = false;
  waiting_ = Key::Count;
}

STUNTDRIVE_REFLECT(SettingsMenu) {
  r.field("panel", &SettingsMenu::panel);
  r.field("controls", &SettingsMenu::controls);
  r.field("conflicts", &SettingsMenu::conflicts);
  r.field("rows", &SettingsMenu::rows);
  // These strings are what a button's clickOperation holds, and describe compares against "Rebind"
  // too, so a rename has to be made in all those places.
  r.operation("Open", &SettingsMenu::Open);
  r.operation("Close", &SettingsMenu::Close);
  r.operation("ShowControls", &SettingsMenu::ShowControls);
  r.operation("HideControls", &SettingsMenu::HideControls);
  r.operation("Change", &SettingsMenu::Change);
  r.operation("Rebind", &SettingsMenu::Rebind);
}

}  // namespace platform
