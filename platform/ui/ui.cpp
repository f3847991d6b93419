// SPDX-License-Identifier: MIT
// Widget layout and the UI components' scene fields.
#include <algorithm>

#include "platform/engine/reflection.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"
#include "platform/input/input_state.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_layers.h"
#include "platform/ui/icon.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace platform {

// Decides which canvases show and in what order, and turns widget anchors into rectangles. A
// canvas works in layout units with y up, while the window counts pixels with y down; one uniform
// scale links the two. A widget's rectangle is worked out afresh on each call by climbing to the
// nearest widget or canvas above it, so moving a parent or resizing the window needs no
// invalidation. The reflection blocks at the end name the fields that scenes may set.
std::vector<Canvas*> canvasesInDrawOrder(World& world) {
  std::vector<Canvas*> layers;
  for (Canvas* cv : world.componentsOf<Canvas>())
    if (cv->shown()) layers.push_back(cv);
  // Stable, so canvases with equal sortOrder keep the order componentsOf gave them.
  std::stable_sort(layers.begin(), layers.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  return layers;
}

// A nested canvas is hidden as soon as any canvas above it is inactive or disabled.
bool Canvas::shown() const {
  if (!isActiveAndEnabled()) return false;
  for (const SceneObject* p = object().parent(); p; p = p->parent())
    if (const Canvas* c = p->getComponent<Canvas>(); c && !c->isActiveAndEnabled()) return false;
  return true;
}

glm::vec2 Canvas::screenPixels() const {
  const InputState* in = world().services().input;
  const glm::vec2 px = in ? in->screen : glm::vec2(1280.0f, 720.0f);
  // The floor of one pixel keeps scale() above zero, as layoutSize and fromWindow divide by it.
  return glm::max(px, glm::vec2(1.0f));
}

// The tighter axis decides, so the whole reference area fits: 1600 x 720 against 1280 x 720 gives
// min(1.25, 1) = 1, and the layout is then 1600 units wide.
float Canvas::fitScale(glm::vec2 pixels, glm::vec2 reference) {
  const glm::vec2 px = glm::max(pixels, glm::vec2(1.0f));
  const glm::vec2 ref = glm::max(reference, glm::vec2(1.0f));
  return std::min(px.x / ref.x, px.y / ref.y);
}

float Canvas::scale() const { return fitScale(screenPixels(), referenceSize); }

glm::vec2 Canvas::layoutSize() const { return screenPixels() / scale(); }

// In a 1920 x 1080 window at scale 1.5, pixel (300, 930) becomes (200, 100). toWindow is the exact
// inverse.
glm::vec2 Canvas::fromWindow(glm::vec2 pixel) const {
  return glm::vec2(pixel.x, screenPixels().y - pixel.y) / scale();
}

glm::vec2 Canvas::toWindow(glm::vec2 point) const {
  const glm::vec2 p = point * scale();
  return {p.x, screenPixels().y - p.y};
}

// Example in a 1280 x 720 parent: anchor and pivot (1,1), position (-20,-20) and size 100 x 50
// give at = (1260, 700), so the rectangle runs from (1160, 650) to (1260, 700).
Widget::Rect Widget::screenRect() const {
  Rect parentRect;
  const SceneObject* p = object().parent();
  const Widget* pw = nullptr;
  for (; p; p = p->parent()) {
    // The nearest ancestor wins, and on an object with both, the widget is taken before the
    // canvas.
    if ((pw = p->getComponent<Widget>())) break;
    if (const Canvas* c = p->getComponent<Canvas>()) {
      parentRect.max = c->layoutSize();
      break;
    }
  }
  if (pw) parentRect = pw->screenRect();
  // Outside any widget or canvas, a fixed 1280 x 720 area stands in for the parent.
  if (!pw && !p) parentRect.max = {1280.0f, 720.0f};
  if (stretch) return parentRect;
  const glm::vec2 at = parentRect.min + (parentRect.max - parentRect.min) * anchor + position;
  Rect r;
  r.min = at - size * pivot;
  r.max = r.min + size;
  return r;
}

// The largest centred square that fits, so a 200 x 80 widget draws an 80 x 80 icon undistorted.
Widget::Rect Icon::drawnRect() const {
  const Rect r = screenRect();
  const glm::vec2 centre = (r.min + r.max) * 0.5f;
  const float half = 0.5f * std::min(r.max.x - r.min.x, r.max.y - r.min.y);
  return {centre - half, centre + half};
}

namespace {
template <class C>
void widgetFields(ClassBuilder<C>& r) {
  r.field("anchor", &Widget::anchor);
  r.field("pivot", &Widget::pivot);
  r.field("position", &Widget::position);
  r.field("size", &Widget::size);
  r.field("stretch", &Widget::stretch);
  r.field("color", &Widget::color);
  r.field("raycastTarget", &Widget::raycastTarget);
}
}  // namespace

STUNTDRIVE_REFLECT(Widget) { widgetFields(r); }

STUNTDRIVE_REFLECT(Canvas) {
  r.field("referenceSize", &Canvas::referenceSize);
  r.field("sortOrder", &Canvas::sortOrder);
}

STUNTDRIVE_REFLECT(Text) {
  widgetFields(r);
  r.field("text", &Text::text);
  r.field("fontSize", &Text::fontSize);
  // The numbers have to follow the order of Text::Align.
  r.field("align", &Text::align).names({{"left", 0}, {"center", 1}, {"right", 2}});
}

STUNTDRIVE_REFLECT(Image) {
  widgetFields(r);
  r.field("fill", &Image::fill).names({{"whole", 0}, {"horizontal", 1}, {"vertical", 2}});
  r.field("fillAmount", &Image::fillAmount);
  r.field("cornerRadius", &Image::cornerRadius);
}

STUNTDRIVE_REFLECT(Icon) {
  widgetFields(r);
  r.field("shape", &Icon::shape)
      .names({{"play", 0},
              {"back", 1},
              {"next", 2},
              {"gear", 3},
              {"car", 4},
              {"coin", 5},
              {"lock", 6},
              {"star", 7},
              {"soundOn", 8},
              {"soundOff", 9},
              {"pause", 10},
              {"restart", 11},
              {"home", 12},
              {"close", 13},
              {"check", 14},
              {"video", 15}});
}

}  // namespace platform
