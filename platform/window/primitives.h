// Unit shapes as GL display lists, in the order of MeshRenderer::Shape. Each fits the cube
// -0.5..0.5 (the plane lies at y = 0); the ramp rises from its -Z bottom edge to its +Z top edge.
#pragma once

namespace platform {

class Primitives {
 public:
  void build();
  void draw(int shape) const;

 private:
  unsigned base_ = 0;
};

}  // namespace platform
