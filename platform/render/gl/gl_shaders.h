// SPDX-License-Identifier: MIT
// The renderer's GLSL 3.30 sources: lit meshes, their shadow depth, the sky, particle
// billboards and the UI. Lighting is done in linear light and written out sRGB-encoded; the UI
// is drawn in the scene's own (sRGB) colours.
#pragma once

namespace platform::gl::shaders {

extern const char* const kLinearOut;
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kRangeVertex;
extern const char* const kRangeBlockFragment;
extern const char* const kRangeWidenFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace platform::gl::shaders
