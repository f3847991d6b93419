// SPDX-License-Identifier: MIT
// The UI's skin as the draw list gives it: icons, the card a panel is drawn on, and the way a
// panel rises into place as it opens, without ever moving where a press lands.
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/draw_list.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/focus_navigator.h"
#include "platform/ui/icon.h"
#include "platform/ui/image.h"
#include "platform/ui/panel_card.h"
#include "platform/ui/pointer.h"
#include "platform/ui/text.h"
#include "tests/support/test_world.h"

namespace {

using platform::DrawList;
using platform::DrawQuad;
using platform::SceneObject;
using platform::Widget;

template <class W>
W& widget(SceneObject& o, glm::vec2 anchor, glm::vec2 size) {
  W& w = o.addComponent<W>();
  w.anchor = anchor;
  w.size = size;
  return w;
}

// A canvas (1280 x 720 at scale 1) with a panel over the screen: a dimming sheet, a title and
// an OK button with its label and icon, on a card round them.
struct PanelScene {
  testing_support::TestWorld w;
  SceneObject& ui = w.object("Ui");
  SceneObject& panel = w.object("Panel", &ui);
  SceneObject& title = w.object("Title", &panel);
  SceneObject& ok = w.object("Ok", &panel);
  platform::PanelCard* card = nullptr;
  platform::Image* sheet = nullptr;
  platform::Button* button = nullptr;

  PanelScene() {
    ui.addComponent<platform::Canvas>();
    sheet = &panel.addComponent<platform::Image>();
    sheet->stretch = true;
    sheet->color = {0, 0, 0, 0.3f};
    panel.addComponent<platform::FocusPanel>();
    card = &panel.addComponent<platform::PanelCard>();
    card->title = &title;
    widget<platform::Text>(title, {0.5f, 0.7f}, {400, 60}).text = "PAUSED";
    widget<platform::Image>(ok, {0.5f, 0.4f}, {200, 60});
    button = &ok.addComponent<platform::Button>();
    platform::Text& label = w.object("Label", &ok).addComponent<platform::Text>();
    label.stretch = true;
    label.text = "OK";
    platform::Icon& icon = widget<platform::Icon>(w.object("Icon", &ok), {0.0f, 0.5f}, {40, 40});
    icon.pivot = {0.0f, 0.5f};
    icon.position = {8, 0};
    icon.shape = platform::Icon::Shape::Check;
  }

  // Frames drawn until the panel has long finished opening (the draw list times it).
  void settle() {
    for (int i = 0; i < 20; ++i) {
      platform::buildDrawList(w.world());
      w.frames(1);
    }
  }

  const DrawQuad* quadWithText(const DrawList& l, const char* text) {
    for (const DrawQuad& q : l.ui)
      if (q.text == text) return &q;
    return nullptr;
  }
  const DrawQuad* iconQuad(const DrawList& l) {
    for (const DrawQuad& q : l.ui)
      if (q.icon) return &q;
    return nullptr;
  }
};

bool sameRect(const Widget::Rect& a, const Widget::Rect& b) {
  return glm::all(glm::lessThan(glm::abs(a.min - b.min), glm::vec2(1e-3f))) &&
         glm::all(glm::lessThan(glm::abs(a.max - b.max), glm::vec2(1e-3f)));
}

TEST(UiSkin, AnIconIsASquareInTheMiddleOfItsRectangleInItsColour) {
  testing_support::TestWorld w;
  SceneObject& ui = w.object("Ui");
  ui.addComponent<platform::Canvas>();
  platform::Icon& icon = widget<platform::Icon>(w.object("Coin", &ui), {0, 0}, {100, 40});
  icon.pivot = {0, 0};
  icon.position = {200, 100};
  icon.shape = platform::Icon::Shape::Coin;
  icon.color = {1.0f, 0.8f, 0.2f, 1.0f};
  w.frames(1);
  const DrawList list = platform::buildDrawList(w.world());
  ASSERT_EQ(list.ui.size(), 1u);
  EXPECT_TRUE(list.ui[0].icon == platform::Icon::Shape::Coin);
  EXPECT_TRUE(sameRect(list.ui[0].rect, {{230, 100}, {270, 140}}));
  EXPECT_EQ(list.ui[0].color, icon.color);
  EXPECT_TRUE(list.ui[0].text.empty());
  EXPECT_FALSE(icon.raycastTarget) << "a picture on a button lets its press through";
}

// The card: round what it encloses plus its margin, never off the screen, its title bar from
// under the title to its top; a panel with a size of its own is its own card.
TEST(UiSkin, APanelsCardEnclosesItsContentsUnderATitleBar) {
  PanelScene s;
  s.w.frames(1);
  const Widget::Rect screen{{0, 0}, {1280, 720}};
  // Title 440..840 x 474..534, the button 540..740 x 258..318: the card 24 out from them.
  const auto card = s.card->rect(screen);
  ASSERT_TRUE(card);
  EXPECT_TRUE(sameRect(*card, {{416, 234}, {864, 558}}));
  const auto bar = s.card->titleRect(*card);
  ASSERT_TRUE(bar);
  EXPECT_TRUE(sameRect(*bar, {{416, 474 - 6}, {864, 558}}));

  s.card->around = {&s.ok};
  EXPECT_TRUE(sameRect(*s.card->rect(screen), {{516, 234}, {764, 342}})) << "round the button";

  s.card->around.clear();
  s.ok.getComponent<platform::Image>()->anchor = {0.5f, 0.0f};  // half under the screen's foot
  EXPECT_EQ(s.card->rect(screen)->min.y, 0.0f) << "kept on the screen";

  s.sheet->stretch = false;
  s.sheet->size = {600, 400};
  EXPECT_TRUE(sameRect(*s.card->rect(screen), {{340, 160}, {940, 560}})) << "its own size";
}

TEST(UiSkin, TheCardIsDrawnOverTheSheetAndUnderTheContents) {
  PanelScene s;
  s.settle();
  const DrawList list = platform::buildDrawList(s.w.world());
  ASSERT_GE(list.ui.size(), 4u);
  EXPECT_TRUE(sameRect(list.ui[0].rect, {{0, 0}, {1280, 720}})) << "the sheet first";
  EXPECT_TRUE(sameRect(list.ui[1].rect, {{416, 234}, {864, 558}})) << "then the card";
  EXPECT_EQ(list.ui[1].color, s.card->color);
  EXPECT_GT(list.ui[1].radius, 0.0f);
  EXPECT_LT(list.ui[1].color.a, 1.0f) << "the scene shows through";
  std::size_t title = 0;
  while (title < list.ui.size() && list.ui[title].text != "PAUSED") ++title;
  ASSERT_LT(title, list.ui.size());
  for (std::size_t i = 1; i < title; ++i)
    EXPECT_TRUE(list.ui[i].text.empty() && !list.ui[i].icon) << "quad " << i << " is the card's";
}

// Opening, the card and all on it rise and grow into place over a fifth of a second while they
// fade in, the sheet only fades, and a press lands on the button where it will stand from the
// first frame on.
TEST(UiSkin, APanelRisesIntoPlaceAsItOpensWhilePressesLandAtOnce) {
  PanelScene s;
  s.panel.setActive(false);
  s.w.frames(1);
  s.w.world().time().timeScale = 0.0;  // as behind the pause panel
  s.panel.setActive(true);
  std::vector<float> titleY, iconSize;
  for (int frame = 0; frame < 14; ++frame) {
    const DrawList list = platform::buildDrawList(s.w.world());
    EXPECT_TRUE(sameRect(list.ui[0].rect, {{0, 0}, {1280, 720}})) << "the sheet, frame " << frame;
    const DrawQuad* t = s.quadWithText(list, "PAUSED");
    const DrawQuad* i = s.iconQuad(list);
    ASSERT_TRUE(t && i);
    titleY.push_back(t->rect.min.y);
    iconSize.push_back(i->rect.max.x - i->rect.min.x);
    // Window pixels, y down: the middle of the button at rest.
    EXPECT_EQ(platform::buttonAtPixel(s.w.world(), {640, 720 - 288}), s.button) << frame;
    s.w.frames(1);
  }
  EXPECT_LT(titleY.front(), titleY.back() - 20.0f) << "starts low";
  EXPECT_LT(iconSize.front(), iconSize.back()) << "and small";
  for (std::size_t k = 1; k < titleY.size(); ++k) {
    EXPECT_LE(titleY[k - 1], titleY[k]);
    EXPECT_LE(iconSize[k - 1], iconSize[k]);
  }
  EXPECT_FLOAT_EQ(titleY.back(), 474.0f) << "at rest after 0.2 s";
  EXPECT_FLOAT_EQ(iconSize.back(), 40.0f);
  const DrawList rest = platform::buildDrawList(s.w.world());
  EXPECT_TRUE(sameRect(rest.ui[1].rect, {{416, 234}, {864, 558}})) << "the card at rest";
}

// A held button sinks with everything on it: its label and icon shrink towards its middle.
TEST(UiSkin, AHeldButtonSinksWithItsLabelAndIcon) {
  PanelScene s;
  s.settle();
  const DrawList before = platform::buildDrawList(s.w.world());
  s.button->pointerDown();
  const DrawList held = platform::buildDrawList(s.w.world());
  const DrawQuad *a = s.iconQuad(before), *b = s.iconQuad(held);
  ASSERT_TRUE(a && b);
  EXPECT_NEAR(b->rect.max.x - b->rect.min.x, 0.95f * (a->rect.max.x - a->rect.min.x), 1e-3f);
  EXPECT_GT(b->rect.min.x, a->rect.min.x) << "towards the button's middle";
  EXPECT_FALSE(sameRect(s.quadWithText(held, "OK")->rect, s.quadWithText(before, "OK")->rect));
  s.button->pointerUp(false);
  EXPECT_TRUE(sameRect(s.iconQuad(platform::buildDrawList(s.w.world()))->rect, a->rect));
}

}  // namespace
