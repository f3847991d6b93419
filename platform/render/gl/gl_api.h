// SPDX-License-Identifier: MIT
// The OpenGL entry points the window and its renderer call: desktop OpenGL 3.3 core through
// epoxy, or OpenGL ES 3.0 (WebGL 2) in the browser build. The few calls and names that ES 3.0
// lacks are bridged where they are used, each under GL_API_ES.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
// The extensions' constants, after the types they use.
#include <GLES2/gl2ext.h>
#define GL_API_ES 1
#else
#include <epoxy/gl.h>
#endif
