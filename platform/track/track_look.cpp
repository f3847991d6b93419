// SPDX-License-Identifier: MIT
// The road's look, surface by surface.
#include "platform/track/track_look.h"

#include <array>

namespace platform {

namespace {

using Surface = TriangleMesh::Surface;

constexpr glm::vec4 hex(unsigned rgb) {
  return {static_cast<float>((rgb >> 16) & 255) / 255.0f,
          static_cast<float>((rgb >> 8) & 255) / 255.0f, static_cast<float>(rgb & 255) / 255.0f,
          1.0f};
}

constexpr std::size_t kSurfaces = static_cast<std::size_t>(Surface::Finish) + 1;

const std::array<SurfaceLook, kSurfaces> kLooks = [] {
  std::array<SurfaceLook, kSurfaces> a{};
  auto set = [&a](Surface s, glm::vec4 colour, glm::vec4 stripe, const char* texture, float tile) {
    a[static_cast<std::size_t>(s)] = {colour, stripe, texture, tile};
  };
  set(Surface::Road, hex(0x50565c), hex(0x50565c), "tarmac", 6.0f);
  set(Surface::Pad, hex(0x8d969e), hex(0x8d969e), nullptr, 4.0f);
  set(Surface::Finish, hex(0x1c1c1c), hex(0xf4f6f7), nullptr, 4.0f);
  set(Surface::Rail, hex(0xc0392b), hex(0xf2f3f4), "metal", 3.0f);
  set(Surface::Ramp, hex(0xe67e22), hex(0xe67e22), "metal", 3.0f);
  set(Surface::Loop, hex(0x2e86c1), hex(0x2e86c1), "metal", 3.0f);
  set(Surface::Wall, hex(0x8e44ad), hex(0x8e44ad), nullptr, 4.0f);
  set(Surface::Bridge, hex(0x7e5430), hex(0x9c6b3c), nullptr, 4.0f);
  set(Surface::Bumps, hex(0x2c2c2c), hex(0xf1c40f), nullptr, 4.0f);
  // The deck's edges and underside in light concrete: in the track's dark slate, the outside of
  // a loop or a wall, which the sun seldom reaches and the chase camera often sees, came out
  // black.
  const glm::vec4 concrete{0.56f, 0.58f, 0.6f, 1.0f};
  set(Surface::Side, concrete, concrete, nullptr, 4.0f);
  return a;
}();

}  // namespace

const SurfaceLook& surfaceLook(TriangleMesh::Surface surface) {
  const auto i = static_cast<std::size_t>(surface);
  return kLooks[i < kSurfaces ? i : static_cast<std::size_t>(Surface::Side)];
}

}  // namespace platform
