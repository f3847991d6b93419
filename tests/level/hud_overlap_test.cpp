// No two things a player sees in the level sit on each other unless one is meant to sit on the
// other: every HUD state and every panel, at three window sizes. Meant to: a widget inside its
// own parent (a label on its button), the few placed over a card on purpose (listed below),
// and a panel over the HUD it covers, though never over the driving pads, which hide.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/world.h"
#include "platform/input/recording_input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer.h"
#include "platform/ui/text.h"
#include "platform/ui/widget.h"
#include "tests/level/level_fixture.h"

namespace {

using level_testing::LevelScene;

// Set over another on purpose: the hearts, the pickup icon and its count are the car's own
// references, drawn over the card's first two rows.
const std::vector<std::pair<std::string, std::string>> kMeantToSitOn = {
    {"GamePlayButtons/Hearts", "GamePlayButtons/Card"},
    {"GamePlayButtons/Diamond", "GamePlayButtons/Card"},
    {"GamePlayButtons/Coins", "GamePlayButtons/Card"},
    // the speed's fill over its track
    {"GamePlayButtons/Speedometer/Gauge", "GamePlayButtons/Speedometer/GaugeBack"},
};

// What of a text box a player sees: its line of glyphs (about 0.55 of the font size wide per
// character, a little over the size tall), placed as the text is aligned, centred up and down.
platform::Widget::Rect inked(const platform::Text& t, platform::Widget::Rect box) {
  const auto glyphs = std::count_if(t.text.begin(), t.text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  });
  const float w = std::min(box.max.x - box.min.x,
                           0.55f * static_cast<float>(t.fontSize) * static_cast<float>(glyphs));
  const float h = std::min(box.max.y - box.min.y, 1.15f * static_cast<float>(t.fontSize));
  const float midY = (box.min.y + box.max.y) * 0.5f;
  float x0 = (box.min.x + box.max.x - w) * 0.5f;
  if (t.align == platform::Text::Align::Left) x0 = box.min.x;
  if (t.align == platform::Text::Align::Right) x0 = box.max.x - w;
  return {{x0, midY - h * 0.5f}, {x0 + w, midY + h * 0.5f}};
}

struct Seen {
  std::string path;
  const platform::SceneObject* object;
  const platform::Canvas* canvas;
  platform::Widget::Rect rect;  // window pixels
};

bool startsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0 &&
         (s.size() == prefix.size() || s[prefix.size()] == '/');
}

bool within(const platform::SceneObject* o, const platform::SceneObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

bool isPanel(const std::string& path) {
  return startsWith(path, "LevelUI") && path.find("Panel") != std::string::npos;
}
bool isPad(const std::string& path) { return startsWith(path, "VkCanvas"); }

std::vector<Seen> visibleWidgets(platform::World& w) {
  std::vector<Seen> out;
  std::function<void(const platform::SceneObject&)> walk = [&](const platform::SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components()) {
      const auto* widget = dynamic_cast<const platform::Widget*>(c.get());
      if (!widget || !widget->enabled() || widget->color.a <= 0.01f) continue;
      const auto* text = dynamic_cast<const platform::Text*>(widget);
      if (text && text->text.empty()) continue;
      const platform::Canvas* canvas = platform::canvasOf(*widget);
      if (!canvas || !canvas->shown()) continue;
      const platform::Widget::Rect r =
          text ? inked(*text, widget->screenRect()) : widget->screenRect();
      const glm::vec2 a = canvas->toWindow(r.min), b = canvas->toWindow(r.max);
      out.push_back({o.path(), &o, canvas, {glm::min(a, b), glm::max(a, b)}});
    }
    for (const auto& ch : o.children()) walk(*ch);
  };
  for (const auto& root : w.roots()) walk(*root);
  return out;
}

// Every pair that overlaps by more than a pixel each way and is not meant to.
std::vector<std::string> overlaps(platform::World& w) {
  const std::vector<Seen> seen = visibleWidgets(w);
  std::vector<std::string> bad;
  for (std::size_t i = 0; i < seen.size(); ++i)
    for (std::size_t j = i + 1; j < seen.size(); ++j) {
      const Seen &a = seen[i], &b = seen[j];
      const glm::vec2 lo = glm::max(a.rect.min, b.rect.min), hi = glm::min(a.rect.max, b.rect.max);
      if (hi.x - lo.x <= 1.0f || hi.y - lo.y <= 1.0f) continue;
      if (within(a.object, b.object) || within(b.object, a.object)) continue;
      bool meant = false;
      for (const auto& [top, under] : kMeantToSitOn)
        meant = meant || (startsWith(a.path, top) && startsWith(b.path, under)) ||
                (startsWith(b.path, top) && startsWith(a.path, under));
      // A panel covers the HUD under it, but the pads go when it comes.
      const bool panelA = isPanel(a.path), panelB = isPanel(b.path);
      if (panelA != panelB && !isPad(panelA ? b.path : a.path)) meant = true;
      if (!meant) bad.push_back(a.path + "  x  " + b.path);
    }
  return bad;
}

enum class State {
  Intro,
  HandOver,
  Pads,
  Wheel,
  Stuck,
  Messages,
  Paused,
  Failed,
  Finished,
  Reward
};

const char* nameOf(State s) {
  const char* names[] = {"intro",    "hand-over", "driving on pads", "driving on the wheel",
                         "stuck",    "messages",  "paused",          "failed",
                         "finished", "reward"};
  return names[static_cast<int>(s)];
}

class UiOverlap : public LevelScene,
                  public ::testing::WithParamInterface<std::tuple<State, glm::vec2>> {
 protected:
  platform::RecordingInput rec;

  void reach(State s) {
    switch (s) {
      case State::Intro:
        w.seconds(3.0);
        break;
      case State::HandOver:
        w.seconds(10.6);
        break;
      case State::Pads:
        break;
      case State::Wheel:
        gp().ChangeControl();
        break;
      case State::Stuck:
        w.at("GamePlayButtons/StuckHint").setActive(true);
        break;
      case State::Messages:
        for (const char* m : {"LevelUI/CheckpointMsg", "LevelUI/WaitMsg"}) w.at(m).setActive(true);
        break;
      case State::Paused:
        gp().Pause();
        break;
      case State::Failed:
        setKey("AutoStart", 2);
        player().LoseLife();
        w.seconds(2.5);
        break;
      case State::Finished:
        enter("Finish");
        w.seconds(0.5);
        break;
      case State::Reward:
        enter("Finish");
        w.seconds(2.0);
        break;
    }
  }
};

TEST_P(UiOverlap, NothingSitsOnAnythingElse) {
  const auto& [state, size] = GetParam();
  w.host().inputSystem().setBackend(&rec);
  rec.resize(size);
  const bool intro = state == State::Intro || state == State::HandOver;
  if (!intro) setKey("CameraChecking", 1);
  startLevel(1);
  w.frames(2);
  reach(state);
  w.frames(2);
  for (const std::string& o : overlaps(world()))
    ADD_FAILURE() << nameOf(state) << " at " << size.x << "x" << size.y << ": " << o;
}

INSTANTIATE_TEST_SUITE_P(
    States, UiOverlap,
    ::testing::Combine(::testing::Values(State::Intro, State::HandOver, State::Pads, State::Wheel,
                                         State::Stuck, State::Messages, State::Paused,
                                         State::Failed, State::Finished, State::Reward),
                       ::testing::Values(glm::vec2{1280, 720}, glm::vec2{1920, 1080},
                                         glm::vec2{800, 600})));

}  // namespace
