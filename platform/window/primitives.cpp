// Flat-shaded boxes and wedges, smooth cylinders and spheres; normals for fixed-function light.
#include "platform/window/primitives.h"

#include <SDL_opengl.h>

#include <cmath>
#include <glm/glm.hpp>
#include <initializer_list>

namespace platform {

namespace {

// Records five unit shapes as consecutive OpenGL display lists and replays them by index. build()
// runs each maker between glNewList and glEndList, and draw() calls the list at base_ + shape.
// Both need a current GL context, and build() must run before the first draw(). The order of the
// makers table decides which index gives which shape.
constexpr int kShapes = 5;
constexpr float kPi = 3.14159265358979f;

// Corners go counter-clockwise seen from outside, which makes the cross product point outwards.
// For the box's +Z face, (1,0,0) x (1,1,0) gives (0,0,1). a, b and c must not lie on one line, or
// there is no normal to normalize. Call it between glBegin(GL_QUADS) and glEnd.
void face(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
  const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
  glNormal3f(n.x, n.y, n.z);
  for (const glm::vec3& v : {a, b, c, d}) glVertex3f(v.x, v.y, v.z);
}

void box() {
  glBegin(GL_QUADS);
  const float h = 0.5f;
  face({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h});      // +Z
  face({h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h});  // -Z
  face({h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h});      // +X
  face({-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h});  // -X
  face({-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h});      // +Y
  face({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h});  // -Y
  glEnd();
}

void ramp() {
  const float h = 0.5f;
  glBegin(GL_QUADS);
  // The normal comes out along (0,1,-1): up and towards the low edge.
  face({-h, -h, -h}, {-h, h, h}, {h, h, h}, {h, -h, -h});    // slope
  face({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h});      // back wall at +Z
  face({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h});  // bottom
  glEnd();
  glBegin(GL_TRIANGLES);
  glNormal3f(1, 0, 0);
  glVertex3f(h, -h, -h);
  glVertex3f(h, -h, h);
  glVertex3f(h, h, h);
  glNormal3f(-1, 0, 0);
  glVertex3f(-h, -h, -h);
  glVertex3f(-h, h, h);
  glVertex3f(-h, -h, h);
  glEnd();
}

void cylinder() {
  const int n = 24;
  glBegin(GL_QUAD_STRIP);
  // Runs to n inclusive: the 25th pair repeats the first angle and closes the strip.
  for (int i = 0; i <= n; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / n, x = std::cos(a), z = std::sin(a);
    glNormal3f(x, 0, z);
    glVertex3f(0.5f * x, -0.5f, 0.5f * z);
    glVertex3f(0.5f * x, 0.5f, 0.5f * z);
  }
  glEnd();
  for (float y : {0.5f, -0.5f}) {
    glBegin(GL_TRIANGLE_FAN);
    glNormal3f(0, y > 0 ? 1.0f : -1.0f, 0);
    glVertex3f(0, y, 0);
    for (int i = 0; i <= n; ++i) {
      // Growing angles run clockwise seen from above, so the top cap walks them backwards to face
      // up while the bottom cap keeps them to face down.
      const float a = 2 * kPi * static_cast<float>(y > 0 ? n - i : i) / n;
      glVertex3f(0.5f * std::cos(a), y, 0.5f * std::sin(a));
    }
    glEnd();
  }
}

void sphere() {
  const int rings = 12, segs = 24;
  for (int r = 0; r < rings; ++r) {
    // Latitudes of the band's lower and upper edge, 15 degrees apart: r = 0 covers -90 to -75
    // degrees.
    const float a0 = kPi * (static_cast<float>(r) / rings - 0.5f);
    const float a1 = kPi * (static_cast<float>(r + 1) / rings - 0.5f);
    glBegin(GL_QUAD_STRIP);
    for (int s = 0; s <= segs; ++s) {
      const float b = 2 * kPi * static_cast<float>(s) / segs;
      for (float a : {a0, a1}) {
        // p lies on the unit sphere, so it is its own normal; halving it gives the vertex at
        // radius 0.5.
        const glm::vec3 p(std::cos(a) * std::cos(b), std::sin(a), std::cos(a) * std::sin(b));
        glNormal3f(p.x, p.y, p.z);
        glVertex3f(0.5f * p.x, 0.5f * p.y, 0.5f * p.z);
      }
    }
    glEnd();
  }
}

void plane() {
  glBegin(GL_QUADS);
  face({-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f});
  glEnd();
}

}  // namespace

void Primitives::build() {
  base_ = glGenLists(kShapes);
  void (*makers[kShapes])() = {box, ramp, cylinder, sphere, plane};
  for (int i = 0; i < kShapes; ++i) {
    glNewList(base_ + static_cast<unsigned>(i), GL_COMPILE);
    makers[i]();
    glEndList();
  }
}

void Primitives::draw(int shape) const {
  // An index outside the table draws nothing.
  if (shape >= 0 && shape < kShapes) glCallList(base_ + static_cast<unsigned>(shape));
}

}  // namespace platform
