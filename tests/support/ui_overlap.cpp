// SPDX-License-Identifier: MIT
// Widgets as a player sees them, and their overlaps.
#include "tests/support/ui_overlap.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/canvas.h"
#include "platform/ui/panel_card.h"
#include "platform/ui/pointer.h"
#include "platform/ui/text.h"

namespace testing_support {

namespace {

// How wide the game's bold face sets a character, in font sizes: capitals and figures about
// 0.72, small letters and signs 0.62, a space 0.35 (measured off its screenshots).
float advance(const std::string& text) {
  float em = 0.0f;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u & 0xc0) == 0x80) continue;  // the rest of a character already counted
    em += c == ' ' ? 0.35f : std::isupper(u) || std::isdigit(u) ? 0.72f : 0.62f;
  }
  return em;
}

// What of a text box a player sees: its line of glyphs (a little over the size tall), placed
// as the text is aligned, centred up and down.
platform::Widget::Rect inked(const platform::Text& t, platform::Widget::Rect box) {
  const float w = std::min(box.max.x - box.min.x, advance(t.text) * static_cast<float>(t.fontSize));
  const float h = std::min(box.max.y - box.min.y, 1.15f * static_cast<float>(t.fontSize));
  const float midY = (box.min.y + box.max.y) * 0.5f;
  float x0 = (box.min.x + box.max.x - w) * 0.5f;
  if (t.align == platform::Text::Align::Left) x0 = box.min.x;
  if (t.align == platform::Text::Align::Right) x0 = box.max.x - w;
  return {{x0, midY - h * 0.5f}, {x0 + w, midY + h * 0.5f}};
}

bool within(const platform::SceneObject* o, const platform::SceneObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

const platform::Canvas* canvasAbove(const platform::SceneObject& o) {
  for (const platform::SceneObject* p = &o; p; p = p->parent())
    if (const auto* c = p->getComponent<platform::Canvas>()) return c;
  return nullptr;
}

}  // namespace

bool underPath(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0 &&
         (s.size() == prefix.size() || s[prefix.size()] == '/');
}

std::vector<SeenWidget> visibleWidgets(platform::World& w) {
  std::vector<SeenWidget> out;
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
      out.push_back({o.path(), &o, {glm::min(a, b), glm::max(a, b)}});
    }
    // A panel's card is seen where it is drawn, under the panel's own path.
    if (const auto* card = o.getComponent<platform::PanelCard>(); card && card->enabled())
      if (const platform::Canvas* canvas = canvasAbove(o); canvas && canvas->shown())
        if (const auto r = card->rect({glm::vec2(0.0f), canvas->layoutSize()})) {
          const glm::vec2 a = canvas->toWindow(r->min), b = canvas->toWindow(r->max);
          out.push_back({o.path(), &o, {glm::min(a, b), glm::max(a, b)}});
        }
    for (const auto& ch : o.children()) walk(*ch);
  };
  for (const auto& root : w.roots()) walk(*root);
  return out;
}

// Every pair that overlaps by more than a pixel each way and is not meant to.
std::vector<std::string> overlaps(
    platform::World& w, const std::function<bool(const SeenWidget&, const SeenWidget&)>& meant) {
  const std::vector<SeenWidget> seen = visibleWidgets(w);
  std::vector<std::string> bad;
  for (std::size_t i = 0; i < seen.size(); ++i)
    for (std::size_t j = i + 1; j < seen.size(); ++j) {
      const SeenWidget &a = seen[i], &b = seen[j];
      const glm::vec2 lo = glm::max(a.rect.min, b.rect.min), hi = glm::min(a.rect.max, b.rect.max);
      if (hi.x - lo.x <= 1.0f || hi.y - lo.y <= 1.0f) continue;
      if (within(a.object, b.object) || within(b.object, a.object)) continue;
      if (!meant(a, b) && !meant(b, a)) bad.push_back(a.path + "  x  " + b.path);
    }
  return bad;
}

std::vector<std::string> offWindow(platform::World& w, glm::vec2 window) {
  std::vector<std::string> bad;
  for (const SeenWidget& s : visibleWidgets(w)) {
    const glm::vec2 lo = s.rect.min, hi = s.rect.max;
    if (lo.x < -1.0f || lo.y < -1.0f || hi.x > window.x + 1.0f || hi.y > window.y + 1.0f)
      bad.push_back(s.path + " leaves the window");
  }
  return bad;
}

}  // namespace testing_support
