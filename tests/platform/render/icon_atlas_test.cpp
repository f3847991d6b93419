// SPDX-License-Identifier: MIT
// The icons a player reads at a glance: each fits its cell with room to spare (a neighbour
// never bleeds in as the atlas is filtered), no two look alike, the arrows point the way they
// say, and the holes a shape is read by (a keyhole, a gear's hub) are open.
#include "platform/render/icon_atlas.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Icon;
using platform::IconAtlas;
using platform::iconDistance;

const IconAtlas& atlas() {
  static const IconAtlas a = platform::makeIconAtlas(64);
  return a;
}

// The ink (alpha) of a shape's cell at cell pixel (x, y), y down.
int ink(Icon::Shape s, int x, int y) {
  const IconAtlas& a = atlas();
  const int i = static_cast<int>(s);
  const int px = (i % IconAtlas::kColumns) * a.cell + x,
            py = (i / IconAtlas::kColumns) * a.cell + y;
  return a.rgba[(static_cast<std::size_t>(py) * a.size + px) * 4 + 3];
}

std::string name(Icon::Shape s) { return "shape " + std::to_string(static_cast<int>(s)); }

TEST(IconAtlas, EveryShapeHasInkAndAClearBorderInItsCell) {
  const int n = atlas().cell;
  for (int i = 0; i < Icon::kShapes; ++i) {
    const auto s = static_cast<Icon::Shape>(i);
    int inked = 0, border = 0;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        inked += ink(s, x, y) > 128;
        // Four pixels of the 64 all round stay clear: the smallest mipmap drawn reads 8 of them.
        const bool edge = x < 4 || y < 4 || x >= n - 4 || y >= n - 4;
        if (edge && ink(s, x, y) > 0) ++border;
      }
    EXPECT_GT(inked, n * n / 10) << name(s) << " is hardly there";
    EXPECT_EQ(border, 0) << name(s) << " reaches the edge of its cell";
  }
}

TEST(IconAtlas, NoTwoShapesLookAlike) {
  const int n = atlas().cell;
  for (int a = 0; a < Icon::kShapes; ++a)
    for (int b = a + 1; b < Icon::kShapes; ++b) {
      int differ = 0;
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
          differ += (ink(static_cast<Icon::Shape>(a), x, y) > 128) !=
                    (ink(static_cast<Icon::Shape>(b), x, y) > 128);
      EXPECT_GT(differ, n * n / 20)
          << name(static_cast<Icon::Shape>(a)) << " and " << name(static_cast<Icon::Shape>(b));
    }
}

// Which way an arrow points: it is tallest at its head, the play mark at its base; and the
// forward arrow is the back arrow's mirror image.
TEST(IconAtlas, ArrowsPointTheWayTheySay) {
  auto tallestColumnX = [](Icon::Shape s) {
    int best = 0;
    float at = 0.0f;
    for (float x = -1.0f; x <= 1.0f; x += 0.02f) {
      int h = 0;
      for (float y = -1.0f; y <= 1.0f; y += 0.01f) h += iconDistance(s, {x, y}) < 0.0f;
      if (h > best) best = h, at = x;
    }
    return at;
  };
  EXPECT_LT(tallestColumnX(Icon::Shape::Back), -0.1f) << "back: its head on the left";
  EXPECT_GT(tallestColumnX(Icon::Shape::Next), 0.1f) << "next: its head on the right";
  EXPECT_LT(tallestColumnX(Icon::Shape::Play), -0.3f) << "play: its base on the left";
  const int n = atlas().cell;
  int differ = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      differ += ink(Icon::Shape::Next, x, y) != ink(Icon::Shape::Back, n - 1 - x, y);
  EXPECT_EQ(differ, 0);
}

TEST(IconAtlas, TheHolesAShapeIsReadByAreOpen) {
  struct Probe {
    Icon::Shape shape;
    glm::vec2 at;
    bool inked;
    const char* what;
  } probes[] = {
      {Icon::Shape::Lock, {0.0f, -0.3f}, false, "the lock's keyhole"},
      {Icon::Shape::Lock, {0.45f, -0.3f}, true, "the lock's body"},
      {Icon::Shape::Lock, {0.0f, 0.4f}, false, "inside the shackle"},
      {Icon::Shape::Gear, {0.0f, 0.0f}, false, "the gear's hub"},
      {Icon::Shape::Gear, {0.45f, 0.0f}, true, "the gear's wheel"},
      {Icon::Shape::Home, {0.0f, -0.6f}, false, "the house's door"},
      {Icon::Shape::Video, {-0.2f, 0.0f}, false, "the play mark in the camera"},
      {Icon::Shape::SoundOn, {0.4f, 0.5f}, true, "the outer sound wave"},
      {Icon::Shape::SoundOff, {0.4f, 0.5f}, false, "no wave when the sound is off"},
      {Icon::Shape::SoundOff, {0.54f, 0.0f}, true, "the cross"},
  };
  for (const Probe& p : probes) EXPECT_EQ(iconDistance(p.shape, p.at) < 0.0f, p.inked) << p.what;
}

// The coin's rim and mark are darker than its face, so a tinted coin still shows them; every
// other shape is one flat colour.
TEST(IconAtlas, OnlyTheCoinHasDarkerDetail) {
  const IconAtlas& a = atlas();
  for (int i = 0; i < Icon::kShapes; ++i) {
    int darker = 0;
    const int x0 = (i % IconAtlas::kColumns) * a.cell, y0 = (i / IconAtlas::kColumns) * a.cell;
    for (int y = 0; y < a.cell; ++y)
      for (int x = 0; x < a.cell; ++x)
        darker += a.rgba[(static_cast<std::size_t>(y0 + y) * a.size + x0 + x) * 4] < 200;
    if (static_cast<Icon::Shape>(i) == Icon::Shape::Coin)
      EXPECT_GT(darker, a.cell * a.cell / 20);
    else
      EXPECT_EQ(darker, 0) << name(static_cast<Icon::Shape>(i));
  }
}

}  // namespace
