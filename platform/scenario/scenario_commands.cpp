// SPDX-License-Identifier: MIT
// The scenario commands that the engine core, the save store and the app services serve.
// Service-specific commands (ads, sound, driving) join the table from their own files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <glm/glm.hpp>
#include <string_view>
#include <utility>

#include "platform/engine/reflection.h"
#include "platform/host/game_host.h"
#include "platform/scenario/scenario.h"
#include "platform/scenario/scenario_support.h"
#include "platform/scenario/scene_path.h"
#include "platform/ui/text.h"

namespace platform {

namespace {

using R = CommandResult;

// A rising counter written every frame, for soak and crash tests of the save.
R tickKey(GameHost&, ScenarioState& state, const CommandArgs& a) {
  // The whole list is replaced, so a second `tick key` line drops the keys of the first. Nothing
  // is saved here; the names wait in the state for later frames.
  state.tickKeys = a.words;
  return R::ok();
}

// The number is parsed as 64 bits and checked before the cast, so 2147483648 is an invalid line
// instead of being narrowed to another value.
R setKey(GameHost& h, ScenarioState&, const CommandArgs& a) {
  std::int64_t v;
  if (!parseInteger(a.words[1], v) || v < INT32_MIN || v > INT32_MAX)
    return R::invalid("a key holds a 32-bit integer, found \"" + a.words[1] + "\"");
  h.save().set(a.words[0], static_cast<std::int32_t>(v));
  return R::ok();
}

// The wanted value stays 64 bits wide, so a number no key can hold, such as 3000000000, is a
// failed check that shows the stored value, not an invalid line as in setKey.
R expectKey(GameHost& h, ScenarioState&, const CommandArgs& a) {
  std::int64_t v;
  if (!parseInteger(a.words[1], v))
    return R::invalid("a key holds an integer, found \"" + a.words[1] + "\"");
  const std::int32_t got = h.save().get(a.words[0]);
  if (got != v) return R::failed("key " + a.words[0] + " = " + a.words[1], std::to_string(got));
  return R::ok();
}

// Null means `r` already holds the invalid result, which the caller returns unchanged.
const StaticFieldInfo* staticField(const CommandArgs& a, R& r) {
  const StaticFieldInfo* s = Registry::instance().findStatic(a.words[0], a.words[1]);
  if (!s) r = R::invalid("no static field " + a.words[0] + "." + a.words[1]);
  return s;
}

// CLASS and FIELD are words 0 and 1, the value is the text from word 2. A value that
// setStaticFromText refuses makes the line invalid, with its reason put after CLASS.FIELD.
R setStatic(GameHost&, ScenarioState&, const CommandArgs& a) {
  R r;
  const StaticFieldInfo* s = staticField(a, r);
  if (!s) return r;
  std::string why;
  if (!setStaticFromText(*s, a.text(2), why))
    return R::invalid(a.words[0] + "." + a.words[1] + ": " + why);
  return R::ok();
}

R expectStatic(GameHost&, ScenarioState&, const CommandArgs& a) {
  R r;
  const StaticFieldInfo* s = staticField(a, r);
  if (!s) return r;
  if (!staticEquals(*s, a.text(2)))
    return R::failed(a.words[0] + "." + a.words[1] + " = " + a.text(2), staticText(*s));
  return R::ok();
}

R expectScene(GameHost& h, ScenarioState&, const CommandArgs& a) {
  std::int64_t v;
  if (!parseInteger(a.words[0], v)) return R::invalid("a build index is an integer");
  const int got = h.world().activeSceneIndex();
  if (got != v) return R::failed("scene " + a.words[0], "scene " + std::to_string(got));
  return R::ok();
}

R expectTimescale(GameHost& h, ScenarioState&, const CommandArgs& a) {
  double v;
  if (!parseNumber(a.words[0], v)) return R::invalid("a time scale is a number");
  const double got = h.world().time().timeScale;
  // The tolerance absorbs rounding: 0.3 held as a float is off by about 1e-8 and passes, 0.301
  // does not.
  if (std::abs(got - v) > 1e-6) return R::failed("time scale " + a.words[0], formatNumber(got));
  return R::ok();
}

// An unknown class or operation is an invalid line, since no state of the scene could make it
// work; an object without the component is a failed check, since that depends on the scene. The
// path is resolved first, so a missing object is reported before a misspelt class.
R call(GameHost& h, ScenarioState&, const CommandArgs& a) {
  PathTarget t;
  R r;
  if (!target(h, a.words[0], t, r)) return r;
  const ClassInfo* cls = Registry::instance().find(a.words[1]);
  if (!cls) return R::invalid("no class " + a.words[1]);
  const OperationInfo* op = cls->operation(a.words[2]);
  if (!op) return R::invalid(a.words[1] + " has no operation " + a.words[2]);
  Component* c = componentOfClass(t, a.words[1]);
  if (!c) return R::failed(a.words[0] + " to carry " + a.words[1], "none");
  const std::string text = a.words.size() > 3 ? a.text(3) : std::string();
  // The table lets a line with three words through, so an operation that needs a text is checked
  // for it here. One that takes none is still handed whatever text the line carries.
  if (op->takesText && a.words.size() <= 3)
    return R::invalid(a.words[1] + "." + a.words[2] + " takes a text");
  op->invoke(*c, text);
  return R::ok();
}

// The back key, and the keys that work the menus' focus as a keyboard or a pad would.
R key(GameHost& h, ScenarioState&, const CommandArgs& a) {
  // The words up and down are both key names and states: `key up down` presses Key::MenuUp and
  // `key up up` releases it.
  static const std::pair<std::string_view, Key> names[] = {
      {"back", Key::Back},       {"confirm", Key::Confirm}, {"pause", Key::Pause},
      {"up", Key::MenuUp},       {"down", Key::MenuDown},   {"left", Key::MenuLeft},
      {"right", Key::MenuRight}, {"next", Key::FocusNext},  {"previous", Key::FocusPrev}};
  const auto* k = std::find_if(std::begin(names), std::end(names),
                               [&](const auto& n) { return n.first == a.words[0]; });
  if (k == std::end(names) || (a.words[1] != "down" && a.words[1] != "up"))
    return R::invalid(
        "expected \"key NAME down\" or \"key NAME up\" with NAME back, confirm, pause, up, "
        "down, left, right, next or previous");
  h.input().setHeld(k->second, a.words[1] == "down");
  return R::ok();
}

R move(GameHost& h, ScenarioState&, const CommandArgs& a) {
  PathTarget t;
  R r;
  if (!target(h, a.words[0], t, r)) return r;
  glm::vec3 p;
  // Read from word 1, since word 0 is the path. The object moves only when all three numbers are
  // good.
  if (!parseVec3(a.words, 1, p)) return R::invalid("a position is X Y Z");
  t.object->transform().setPosition(p);
  return R::ok();
}

// Both paths are resolved before anything is written, so a missing destination leaves the first
// object where it was.
R moveto(GameHost& h, ScenarioState&, const CommandArgs& a) {
  PathTarget t, to;
  R r;
  if (!target(h, a.words[0], t, r) || !target(h, a.words[1], to, r)) return r;
  t.object->transform().setPosition(to.object->transform().position());
  t.object->transform().setRotation(to.object->transform().rotation());
  return R::ok();
}

// Serves `expect active` and `expect self`. An object switched on under a switched-off parent is
// self-active but not active. The value is parsed before the path, so a misspelt true is an
// invalid line even when the object is missing.
R expectFlag(GameHost& h, const CommandArgs& a, bool self) {
  bool want;
  if (!parseBool(a.words[1], want)) return R::invalid("expected true or false");
  PathTarget t;
  R r;
  if (!target(h, a.words[0], t, r)) return r;
  const bool got = self ? t.object->activeSelf() : t.object->activeInHierarchy();
  if (got != want)
    return R::failed(a.words[0] + (self ? " self-active " : " active ") + a.words[1],
                     got ? "true" : "false");
  return R::ok();
}

R expectEnabled(GameHost& h, ScenarioState&, const CommandArgs& a) {
  bool want;
  if (!parseBool(a.words[1], want)) return R::invalid("expected true or false");
  PathTarget t;
  R r;
  if (!target(h, a.words[0], t, r)) return r;
  Component* c = t.component;
  // A plain name, #N or ~tag leaves the path without a component, and picking one of several on
  // the object could check the wrong one.
  if (!c)
    return R::invalid(a.words[0] + " names an object, not a component (add @Class or :field)");
  if (c->enabled() != want)
    return R::failed(a.words[0] + " enabled " + a.words[1], c->enabled() ? "true" : "false");
  return R::ok();
}

R expectText(GameHost& h, ScenarioState&, const CommandArgs& a) {
  PathTarget t;
  R r;
  if (!target(h, a.words[0], t, r)) return r;
  Text* text = componentOf<Text>(t);
  if (!text) return R::failed(a.words[0] + " to carry a Text", "none");
  // Everything after the path is the wanted text and is compared exactly, so case and inner spaces
  // count.
  const std::string want = a.text(1);
  if (text->text != want) return R::failed("text \"" + want + "\"", "\"" + text->text + "\"");
  return R::ok();
}

// Shared by `set field`, `expect field` and `print field`, with PATH CLASS FIELD in words 0 to 2.
// On true both `c` and `f` are set; on false they may be unset and `r` holds the result to return.
// The comma in the returns fills `r`, then yields false.
bool fieldOf(GameHost& h, const CommandArgs& a, Component*& c, const FieldInfo*& f, R& r) {
  PathTarget t;
  if (!target(h, a.words[0], t, r)) return false;
  const ClassInfo* cls = Registry::instance().find(a.words[1]);
  if (!cls) return r = R::invalid("no class " + a.words[1]), false;
  f = cls->field(a.words[2]);
  if (!f) return r = R::invalid(a.words[1] + " has no field " + a.words[2]), false;
  c = componentOfClass(t, a.words[1]);
  if (!c) return r = R::failed(a.words[0] + " to carry " + a.words[1], "none"), false;
  return true;
}

// set field PATH CLASS FIELD VALUE: a component's scene field, as the scene file would set it
// (a camera's distance for a picture from above, a surface's grip).
R setField(GameHost& h, ScenarioState&, const CommandArgs& a) {
  Component* c;
  const FieldInfo* f;
  R r;
  if (!fieldOf(h, a, c, f, r)) return r;
  std::string why;
  // The value is the rest of the line, so it may run to several words without quotes.
  if (!setFieldFromText(*c, *f, a.text(3), why))
    return R::invalid(a.words[1] + "." + a.words[2] + ": " + why);
  return R::ok();
}

R expectField(GameHost& h, ScenarioState&, const CommandArgs& a) {
  Component* c;
  const FieldInfo* f;
  R r;
  if (!fieldOf(h, a, c, f, r)) return r;
  const std::string want = a.text(3);
  if (!fieldEquals(*c, *f, want))
    return R::failed(a.words[1] + "." + a.words[2] + " = " + want, fieldText(*c, *f));
  return R::ok();
}

R expectLog(GameHost& h, ScenarioState& s, const CommandArgs& a) {
  const std::string want = a.text(0);
  const auto& lines = h.log().lines();
  bool found = false;
  for (std::size_t i = s.logCursor; i < lines.size() && !found; ++i) found = lines[i] == want;
  // The cursor goes to the end of the log whether or not the line was found, so a check uses up
  // the lines logged so far. With A and B logged since the last check, `expect log B` passes and
  // an `expect log A` right after it fails.
  s.logCursor = lines.size();
  if (!found) return R::failed("log line \"" + want + "\"", "no such line");
  return R::ok();
}

R expectPos(GameHost& h, ScenarioState&, const CommandArgs& a) {
  PathTarget t;
  R r;
  if (!target(h, a.words[0], t, r)) return r;
  glm::vec3 want;
  double tol;
  if (!parseVec3(a.words, 1, want) || !parseNumber(a.words[4], tol))
    return R::invalid("expected X Y Z TOLERANCE");
  const glm::vec3 got = t.object->transform().position();
  // This is straight-line distance, not a limit per axis. With a tolerance of 0.5, an offset of
  // 0.3 0 0.3 is about 0.42 and holds, while 0.4 0 0.4 is about 0.57 and fails.
  if (glm::length(got - want) > tol)
    return R::failed(a.words[0] + " within " + a.words[4] + " m of " + formatVec3(want),
                     formatVec3(got));
  return R::ok();
}

// The table bounds the line to one to four words, so each form checks its own exact count before
// it indexes them. A known form with the wrong count ends at the usage message.
R print(GameHost& h, ScenarioState&, const CommandArgs& a) {
  const std::string& what = a.words[0];
  std::string line;
  R r;
  if (what == "key" && a.words.size() == 2) {
    line = a.words[1] + " = " + std::to_string(h.save().get(a.words[1]));
  } else if (what == "scene" && a.words.size() == 1) {
    line = "scene = " + std::to_string(h.world().activeSceneIndex());
  } else if (what == "static" && a.words.size() == 3) {
    const StaticFieldInfo* s = Registry::instance().findStatic(a.words[1], a.words[2]);
    if (!s) return R::invalid("no static field " + a.words[1] + "." + a.words[2]);
    line = a.words[1] + "." + a.words[2] + " = " + staticText(*s);
  } else if (what == "text" && a.words.size() == 2) {
    PathTarget t;
    if (!target(h, a.words[1], t, r)) return r;
    Text* text = componentOf<Text>(t);
    // A missing Text is printed as such and is no failure; a path that does not resolve still is.
    line = a.words[1] + " = " + (text ? text->text : std::string("(no text)"));
  } else if (what == "field" && a.words.size() == 4) {
    // fieldOf reads PATH CLASS FIELD from word 0, so the leading word is dropped from a copy.
    // `words` and `starts` are parallel and must lose the same entry.
    CommandArgs rest = a;
    rest.words.erase(rest.words.begin());
    rest.starts.erase(rest.starts.begin());
    Component* c;
    const FieldInfo* f;
    if (!fieldOf(h, rest, c, f, r)) return r;
    line = a.words[2] + "." + a.words[3] + " = " + fieldText(*c, *f);
  } else if (what == "pos" && a.words.size() == 2) {
    PathTarget t;
    if (!target(h, a.words[1], t, r)) return r;
    line = a.words[1] + " = " + formatVec3(t.object->transform().position());
  } else {
    return R::invalid(
        "print key NAME | scene | static CLASS FIELD | text PATH | field PATH CLASS FIELD | pos "
        "PATH");
  }
  std::printf("%s\n", line.c_str());
  // Flushed so that a program reading the output through a pipe gets the line at once, not when
  // the buffer fills.
  std::fflush(stdout);
  return R::ok();
}

// The run checks before it starts that a window saves the frame (exit 2 headless).
R screenshot(GameHost&, ScenarioState& s, const CommandArgs& a) {
  std::string why;
  // A frame that cannot be saved makes the line invalid, not a failed check. The file name is the
  // rest of the line, so it may hold spaces.
  if (!s.screenshot || !s.screenshot(a.text(0), why)) return R::invalid(why);
  return R::ok();
}

}  // namespace

void addCoreCommands(CommandTable& t) {
  // The two numbers of an entry bound the words after the key, not the key's own. Entries with
  // `free` take a tail of any length, which their handlers read through text(), except `tick key`,
  // which uses the words one by one.
  const auto free = SIZE_MAX;
  // wait and frames are run by the runner itself; these entries only give them a shape.
  t.add({"wait", 1, 1, nullptr});
  // Like `wait`, this has a null `run`; calling it as a handler would throw
  // std::bad_function_call.
  t.add({"frames", 1, 1, nullptr});
  t.add({"set key", 2, 2, setKey});
  t.add({"tick key", 1, free, tickKey});
  t.add({"set static", 3, 3, setStatic});
  t.add({"set field", 4, free, setField});
  t.add({"call", 3, free, call});
  t.add({"key", 2, 2, key});
  t.add({"move", 4, 4, move});
  t.add({"moveto", 2, 2, moveto});
  t.add({"expect scene", 1, 1, expectScene});
  t.add({"expect key", 2, 2, expectKey});
  t.add({"expect static", 3, 3, expectStatic});
  t.add({"expect active", 2, 2, [](GameHost& h, ScenarioState&, const CommandArgs& a) {
           return expectFlag(h, a, false);
         }});
  t.add({"expect self", 2, 2,
         [](GameHost& h, ScenarioState&, const CommandArgs& a) { return expectFlag(h, a, true); }});
  t.add({"expect enabled", 2, 2, expectEnabled});
  t.add({"expect text", 1, free, expectText});
  t.add({"expect field", 4, free, expectField});
  t.add({"expect timescale", 1, 1, expectTimescale});
  t.add({"expect log", 1, free, expectLog});
  // PATH X Y Z TOLERANCE makes exactly five words, which lets expectPos read word 4 without
  // checking the count.
  t.add({"expect pos", 5, 5, expectPos});
  t.add({"print", 1, 4, print});
  t.add({"screenshot", 1, free, screenshot});
}

// The table is built once, on the first call, and stays const. Parsed lines hold pointers to its
// entries (ScenarioRunner::Line::def), so adding commands later could move the entries and leave
// those pointers dangling. A further file of commands takes effect once its add function is called
// here.
const CommandTable& scenarioCommands() {
  static const CommandTable table = [] {
    CommandTable t;
    addCoreCommands(t);
    addVehicleCommands(t);
    addMenuCommands(t);
    addMouseCommands(t);
    addPoseCommands(t);
    return t;
  }();
  return table;
}

}  // namespace platform
