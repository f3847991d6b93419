// SPDX-License-Identifier: MIT
// The garage's four cars measured on the proving ground: from a standstill to 80 km/h, the top
// speed of the flat run and the sideways grip held on a skid pad. A dearer car is better at
// each, and the figures the garage works out from the handling values agree with what the
// car does.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <glm/glm.hpp>

#include "platform/vehiclekit/car_figures.h"
#include "tests/platform/vehiclekit/proving_ground.h"

namespace {

using kittest::ProvingGround;

constexpr float kGravity = 9.81f;

struct Measured {
  float zeroTo80 = 0.0f;  // s
  float topSpeed = 0.0f;  // km/h
  float grip = 0.0f;      // g, held on the skid pad
  platform::CarFigures figures;
};

float zeroTo80(ProvingGround& g) {
  g.placeAt({0, 0.72f, 0});
  g.controller->setKeyboardInput(1, 0, 0);
  const double dt = g.w.world().time().deltaTime;
  for (int i = 0; i < 60 * 30; ++i) {
    if (g.controller->speed >= 80.0f) return static_cast<float>(i * dt);
    g.w.frames(1);
  }
  return 0.0f;
}

// Full throttle for a minute along the flat run, taken back to its start (moving as it is)
// before it reaches the end of the ground.
float topSpeed(ProvingGround& g) {
  g.placeAt({0, 0.72f, 0});
  g.controller->setKeyboardInput(1, 0, 0);
  float best = 0.0f;
  for (int i = 0; i < 60 * 60; ++i) {
    g.w.frames(1);
    best = std::max(best, g.controller->speed);
    const glm::vec3 p = g.pos();
    if (p.z > 560.0f) g.car->transform().setPosition({p.x, p.y, p.z - 480.0f});
  }
  return best;
}

// Round a circle of 25 m at a speed raised by 1 km/h a second until the car runs wide: the
// most sideways pull it held on the line, v^2 / (r g).
float skidPad(ProvingGround& g) {
  const glm::vec2 centre{0.0f, 400.0f};
  const float radius = 25.0f;
  g.placeAt({centre.x + radius, 0.72f, centre.y});
  const double dt = g.w.world().time().deltaTime;
  float best = 0.0f, target = 25.0f, pull = 0.0f;
  int frames = 0;
  bool held = true;
  for (int i = 0; i < 60 * 90; ++i) {
    const glm::vec3 p = g.pos();
    const glm::vec2 at{p.x, p.z};
    const glm::vec2 out = at - centre;
    const float r = glm::length(out);
    if (r > radius + 2.0f && i > 60 * 6) break;  // run wide: the tyres gave up
    // Aim at a point of the circle a little ahead, anticlockwise (seen from above, +Z up).
    const float ahead = std::atan2(out.y, out.x) - 0.3f;
    const glm::vec2 aim = centre + radius * glm::vec2(std::cos(ahead), std::sin(ahead));
    const glm::vec3 to{aim.x - p.x, 0.0f, aim.y - p.z};
    const glm::vec3 fwd = g.car->transform().forward(), right = g.car->transform().right();
    const float angle = std::atan2(glm::dot(to, right), glm::dot(to, fwd));
    const float v = g.controller->speed;
    const float throttle = v < target ? 1.0f : (v < target + 2.0f ? 0.2f : 0.0f);
    g.controller->setKeyboardInput(throttle, 0.0f, std::clamp(angle / 0.35f, -1.0f, 1.0f));
    target += static_cast<float>(dt);
    g.w.frames(1);
    // A second at a time, so a single frame's spike does not count as grip.
    const float ms = g.controller->speed / 3.6f;
    const glm::vec2 now{g.pos().x, g.pos().z};
    const bool onLine = std::abs(glm::length(now - centre) - radius) < 1.5f;
    held = onLine && i > 60 * 3 && held;
    pull += ms * ms / (r * kGravity);
    if (++frames == 60) {
      if (held) best = std::max(best, pull / frames);
      held = true, pull = 0.0f, frames = 0;
    }
  }
  return best;
}

Measured measure(int car) {
  Measured m;
  {
    ProvingGround g(car);
    m.zeroTo80 = zeroTo80(g);
    const auto& body = *g.car->getComponent<platform::Rigidbody>();
    m.figures = platform::carFigures(*g.controller, body.mass, body.drag);
  }
  {
    ProvingGround g(car);
    m.topSpeed = topSpeed(g);
  }
  {
    ProvingGround g(car);
    m.grip = skidPad(g);
  }
  return m;
}

TEST(Handling, ADearerCarIsMeasurablyBetterAndTheGarageFiguresSaySo) {
  std::array<Measured, 4> cars;
  for (int n = 1; n <= 4; ++n) cars[n - 1] = measure(n);
  std::printf("car  0-80 km/h (s)  figure  top speed (km/h)  figure  skid pad (g)  figure\n");
  for (int n = 1; n <= 4; ++n) {
    const Measured& m = cars[n - 1];
    std::printf("%3d  %14.2f  %6.2f  %16.1f  %6.0f  %12.2f  %6.2f\n", n, m.zeroTo80,
                m.figures.zeroTo80, m.topSpeed, m.figures.topSpeed, m.grip, m.figures.grip);
  }
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE("car " + std::to_string(n));
    const Measured& m = cars[n - 1];
    ASSERT_GT(m.zeroTo80, 0.0f) << "never got to 80 km/h";
    // The garage's time is the car's own, give or take a tenth.
    EXPECT_NEAR(m.figures.zeroTo80, m.zeroTo80, 0.1f * m.zeroTo80);
    // The top speed it states is reached, and not passed, on the flat.
    EXPECT_GT(m.topSpeed, m.figures.topSpeed - 4.0f);
    EXPECT_LE(m.topSpeed, m.figures.topSpeed + 0.5f);
    EXPECT_GT(m.grip, 0.3f);
    if (n == 1) continue;
    const Measured& cheaper = cars[n - 2];
    EXPECT_LT(m.zeroTo80, cheaper.zeroTo80 - 0.1f);
    EXPECT_GT(m.topSpeed, cheaper.topSpeed + 3.0f);
    EXPECT_GT(m.grip, cheaper.grip + 0.02f);
    EXPECT_LT(m.figures.zeroTo80, cheaper.figures.zeroTo80);
    EXPECT_GT(m.figures.grip, cheaper.figures.grip);
  }
}

}  // namespace
