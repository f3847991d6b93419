// SPDX-License-Identifier: MIT
#include "platform/render/gl/gl_shaders.h"

namespace platform::gl::shaders {

// What the lit shaders share, put in after their first line (with the defines): a pixel's
// linear light toned and written out, so the sky meets the fogged ground without a seam.
const char* const kLinearOut = R"(
// Linear light to what the framebuffer holds: there the driver does it, as the pixel is
// written, where it can (a define the renderer puts in front of the source).
// Each pixel is moved by up to one step of the 8-bit output in a fixed screen pattern (a
// different one per channel), so slow gradients (the sky, fog over the land) show no bands.
vec3 ditherStep() {
  float n = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  return (fract(vec3(n, n + 0.333, n + 0.667)) - 0.5) / 255.0;
}
vec3 encode(vec3 c) {
#ifdef FRAMEBUFFER_ENCODES
  // The step in linear light: the slope of the encoding, near enough, is 2.2 sqrt(c).
  return max(c + ditherStep() * 2.2 * sqrt(max(c, 0.0)), 0.0);
#else
  return pow(c, vec3(1.0 / 2.2)) + ditherStep();
#endif
}

// Linear up to 0.8, then a soft shoulder towards white, so bright paint keeps its hue. The
// shoulder is a ratio rather than an exponential: the same slope where it starts, and a
// division per channel instead of an exp2 on a rasteriser that shades on the CPU.
vec3 tone(vec3 c) {
  vec3 x = max(c - 0.8, 0.0) * 5.0;
  return min(c, 0.8 + 0.2 * x / (1.0 + x));
}
)";

// Per instance: the world matrix, the colour, (texture layer or -1, emission, gloss, tile
// metres; negative: once across the width), and the texture's offset and scale.
const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iParams;
layout(location = 9) in vec4 iUv;
layout(location = 10) in vec2 aSurface;  // a code-made mesh's texture layer and tile, or -1
layout(location = 11) in vec3 iNormal0;  // the normal matrix, made once per instance
layout(location = 12) in vec3 iNormal1;
layout(location = 13) in vec3 iNormal2;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uShadowOffset;  // metres along the normal, against acne
uniform vec3 uSunDir;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vUv;
out vec2 vLight;
out vec3 vShadow;  // the point in the shadow map's 0..1 coordinates
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 w = model * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
  // The map's projection is orthographic, so its coordinates interpolate exactly across a
  // triangle: worked out here once per vertex rather than for every pixel. The offset goes to
  // the sun's side of the surface, whichever face of it is seen.
  vec3 n = normalize(vNormal);
  vec3 towardsSun = dot(n, uSunDir) < 0.0 ? -n : n;
  vShadow = (uLightViewProj * vec4(w.xyz + towardsSun * uShadowOffset, 1.0)).xyz * 0.5 + 0.5;
  bool paint = aColor.a > 0.5 && aColor.a < 1.5;
  vColor = vec4(pow(paint ? iColor.rgb : aColor.rgb, vec3(2.2)), iColor.a);  // linear
  vLight = vec2(aColor.a > 1.5 ? 1.5 : iParams.y, iParams.z);
  vec3 s = vec3(length(model[0].xyz), length(model[1].xyz), length(model[2].xyz));
  vec3 an = abs(aNormal);
  vec2 uv;
  vec2 metres;
  if (an.y >= an.x && an.y >= an.z) { uv = aPos.xz + 0.5; metres = s.xz; }
  else if (an.x >= an.z) { uv = aPos.zy + 0.5; metres = s.zy; }
  else { uv = aPos.xy + 0.5; metres = s.xy; }
  vec2 t = uv * metres / max(abs(iParams.w), 0.01);
  if (iParams.w < 0.0) t.x = uv.x;
  vUv = vec3(t * iUv.zw + iUv.xy, iParams.x);
  if (aSurface.x >= 0.0) {  // laid in world space, from above or from the side
    vec2 p = abs(aNormal.y) > 0.5 ? w.xz : vec2(w.x + w.z, w.y);
    vUv = vec3(p / aSurface.y, aSurface.x);
    // Older and newer stretches of a made surface, a shade warmer or cooler: worked out per
    // vertex (a road has one every metre or so), so it costs the pixels nothing.
    float age = 0.5 + 0.5 * sin(w.x * 0.047 + 1.3) * sin(w.z * 0.039 + 0.4);
    vColor.rgb *= mix(vec3(0.92, 0.94, 1.0), vec3(1.07, 1.04, 0.95), age);
  }
  gl_Position = uViewProj * w;
}
)";

// The texture multiplier is continuous at 0.5, where both branches give 1: a texel of 0.25 halves
// the colour, one of 0.75 makes it 4.5 times as bright. In lit(), three taps a side sit at -1.4, 0
// and 1.4 texels and their sum is divided by 9; points outside the map count as lit. Only sunlight
// and its highlight are scaled by the shadow, while ambient, the rim reflection and emission stay.
// Fog comes after all of these, so glowing surfaces fade with distance too. A see-through surface
// is invisible at 1.5 from the eye and has its full alpha from 7.5.
const char* const kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vUv;
in vec2 vLight;
in vec3 vShadow;
uniform sampler2DArray uTextures;
uniform float uPatchLayer;  // the texture layer of open ground (grass), varied in patches
uniform sampler2DShadow uShadow;
uniform sampler2D uShadowRange;  // nearest and farthest depth around each 4 x 4 texel block
uniform bool uFilterEverywhere;  // for checks: every point takes the taps
uniform float uShadowStep;  // one texel of the map, in its 0..1 coordinates
uniform int uShadowTaps;    // depths sampled along each side of the edge filter; 0: all lit
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec3 uEye;
out vec4 fragColor;

// How much of the sun reaches the point `c` (the shadow map's coordinates) on a face turned
// `ndl` towards it: the average of a square of filtered depth taps 1.4 texels apart. The range
// map holds the nearest and farthest depth within reach of any such square around each 4 x 4
// block of the shadow map: a point nearer the sun than all of them is lit by every tap, one
// beyond all of them by none, so only points near an edge (or on a surface shadowing itself)
// take the taps. The taps sit in a loop on purpose: a software rasteriser runs both sides of
// an `if` for a whole block of pixels, but skips a loop that no pixel of the block enters.
float lit(vec3 c, float ndl) {
  bool inside = uShadowTaps > 0 && ndl > 0.0 && c.x > 0.0 && c.x < 1.0 && c.y > 0.0 &&
                c.y < 1.0 && c.z < 1.0;
  float z = c.z - 0.0008;
  vec2 range = texture(uShadowRange, c.xy).rg;
  // 1 all lit, 0 all shadowed, -1 the taps decide.
  float clear = !inside ? 1.0
              : uFilterEverywhere ? -1.0
              : z < range.x - 1e-6 ? 1.0
              : z > range.y + 1e-6 ? 0.0
              : -1.0;
  int across = clear < 0.0 ? uShadowTaps : 0;
  float d = uShadowStep * 1.4;
  vec2 corner = c.xy - vec2(0.5 * float(uShadowTaps - 1) * d);
  float sum = 0.0;
  for (int i = 0; i < across; ++i)
    for (int j = 0; j < across; ++j)
      sum += texture(uShadow, vec3(corner + vec2(i, j) * d, z));
  return across > 0 ? sum / float(across * across) : clear;
}

void main() {
  vec3 base = vColor.rgb;
  if (vUv.z >= 0.0) {
    // Textures are detail on the mesh's own colour: 0.5 leaves it, less darkens, more
    // brightens steeply (paint marks stay white on a dark road).
    vec3 t = texture(uTextures, vUv).rgb;
    base *= mix(2.0 * t, 1.0 + 14.0 * (t - 0.5), step(0.5, t));
    // Open ground in broad patches, lighter and drier here, darker there: the same texture
    // read again at two far larger scales.
    // One read for both scales: the texture's green at one, its red (another pattern) at the
    // other.
    if (vUv.z == uPatchLayer) {
      vec2 pq = texture(uTextures, vec3(vWorld.xz / 230.0, vUv.z)).gr;
      base *= mix(vec3(0.74, 0.86, 0.78), vec3(1.25, 1.12, 0.82), clamp(pq.x * 1.6 - 0.3, 0.0, 1.0));
      base *= mix(vec3(0.92, 0.9, 0.96), vec3(1.06, 1.1, 1.0), pq.y);
    }
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float ndl = max(dot(n, uSunDir), 0.0);
  float shade = ndl > 0.0 ? lit(vShadow, ndl) : 0.0;
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  vec3 color = base * (ambient + uSunColor * (ndl * shade));
  vec3 v = normalize(uEye - vWorld);
  if (vLight.y > 0.0) {
    vec3 h = normalize(v + uSunDir);
    // Powers by squaring: pow() is a log and an exp per pixel where the rasteriser is the CPU.
    float x = max(dot(n, h), 0.0);
    float x2 = x * x, x4 = x2 * x2, x8 = x4 * x4, x16 = x8 * x8, x32 = x16 * x16;
    color += uSunColor * (x32 * x32 * x16 * 0.6 * shade * vLight.y);  // x^80
    float f = 1.0 - max(dot(n, v), 0.0), f2 = f * f;
    float fresnel = f2 * f2 * f;
    color += uSkyAmbient * (fresnel * 0.2 * vLight.y);
  }
  color += base * (vLight.x * 2.0);
  float eye = length(vWorld - uEye);
  float dist = eye * uFogDensity;
  color = mix(color, uFogColor, 1.0 - exp(-dist * dist));
  // See-through surfaces (zones) fade out as the camera comes up to them, instead of
  // covering the screen when it passes through.
  float alpha = vColor.a < 1.0 ? vColor.a * clamp((eye - 1.5) / 6.0, 0.0, 1.0) : 1.0;
  fragColor = vec4(encode(tone(color)), alpha);
}
)";

// The attribute locations match those of kMeshVertex, so one buffer layout can feed both programs.
// uLightViewProj has to hold the same matrix here as there: lit() compares the depth stored by
// this pass with a depth worked out from that matrix, and a difference would shift every shadow.
// The offset along the normal is deliberately not applied here; it belongs to the point that
// receives the shadow, and moving the casters as well would cancel part of it.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
  gl_Position = uLightViewProj * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0));
}
)";

// The body is empty because the pass needs only the depth that the rasteriser writes by itself.
// There is no discard and no look at colour or alpha, so whatever is drawn with this program casts
// a solid shadow of its full triangles, even where its texture or colour would be see-through in
// the mesh pass.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// The shadow map's depth range per 4 x 4 block, then widened to the blocks around it (the
// reach of a tap square from anywhere in the block): a triangle over the whole target.
const char* const kRangeVertex = R"(#version 330 core
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Each output pixel stands for one block: pixel (2, 1) reads texels 8 to 11 across and 4 to 7 up.
// The target therefore has to be a quarter of the map's size each way, and the map's size a
// multiple of 4, since texelFetch does not clamp to the edge. lo and hi start at the opposite ends
// of the depth range so that the first texel replaces both. A block holding nothing but the far
// depth gives (1, 1), which lit() takes as fully lit without any taps.
const char* const kRangeBlockFragment = R"(#version 330 core
uniform sampler2D uDepth;  // the shadow map, read without comparing
out vec2 range;
void main() {
  ivec2 at = ivec2(gl_FragCoord.xy) * 4;
  float lo = 1.0, hi = 0.0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float d = texelFetch(uDepth, at + ivec2(i, j), 0).r;
      lo = min(lo, d);
      hi = max(hi, d);
    }
  range = vec2(lo, hi);
}
)";

// Taking in the eight neighbours makes the range hold for a tap square centred anywhere in the
// middle block, as a neighbour adds four texels on each side. Five taps a side reach 2.8 texels
// from the centre, plus at most one for filtering, and stay within that; seven would reach 4.2, so
// lit() could call a point clear that has an edge under its outer taps. More taps or a wider
// spacing need a wider search here. At the border the clamp repeats the edge block, which changes
// neither minimum nor maximum. The source and the target must be different textures.
const char* const kRangeWidenFragment = R"(#version 330 core
uniform sampler2D uBlocks;
out vec2 range;
void main() {
  ivec2 at = ivec2(gl_FragCoord.xy);
  ivec2 last = textureSize(uBlocks, 0) - 1;
  vec2 r = vec2(1.0, 0.0);
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j) {
      vec2 b = texelFetch(uBlocks, clamp(at + ivec2(i, j), ivec2(0), last), 0).rg;
      r = vec2(min(r.x, b.x), max(r.y, b.y));
    }
  range = r;
}
)";

// No attributes are read: vertex numbers 0, 1 and 2 give the corners (-1, -1), (3, -1) and (-1,
// 3), one triangle that covers the whole screen without a diagonal seam. With z equal to w the
// depth comes out as exactly 1, the same as a depth buffer cleared to the far plane, so the depth
// test has to let equal values pass or no sky appears. As w is 1, vNdc interpolates linearly and
// arrives as the pixel's own position from -1 to 1.
const char* const kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: drawn only where no mesh is
}
)";

// The pixel is projected back to the far plane, and the direction to it from the eye decides
// everything, so uSunDir must be of unit length and uEye must fit the matrix. The layers go on in
// order: gradient, sun, clouds, then the silhouette, which replaces what is behind it, sun
// included. For the clouds, a cover of 0 keeps only alpha above 0.5, 0.5 uses alpha unchanged, and
// 1 lifts an alpha of 0 to a third. The factors in each farProfile() shape add up to at most 1, so
// testing h against uFarHeight first never cuts off a top.
const char* const kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec3 uHorizon;    // linear light
uniform vec3 uZenith;     // linear light
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec2 uCloudTurn;  // cosine and sine of the sky's turn
uniform int uClouds;
uniform int uCloudLayer;
uniform float uCloudCover;  // 0 clear, 0.5 the texture as it is, 1 overcast
uniform vec3 uCloudColor;   // linear light
uniform int uFar;           // the horizon's silhouette: 0 none, hills, mesas, peaks, skyline
uniform vec3 uFarColor;     // linear light
uniform float uFarHeight;   // its top, as the sine of the elevation
uniform sampler2DArray uTextures;
out vec4 fragColor;

// The silhouette's height at an azimuth (radians), as the sine of its elevation: sums of
// whole-number harmonics, so it closes up seamlessly round the circle.
float farProfile(float az) {
  if (uFar == 1)
    return uFarHeight * (0.55 + 0.25 * sin(3.0 * az + 1.0) + 0.13 * sin(7.0 * az + 2.0) +
                         0.07 * sin(17.0 * az + 0.5));
  if (uFar == 2) {
    float m = sin(5.0 * az + 1.0) + 0.5 * sin(13.0 * az + 0.3);
    return uFarHeight * (0.2 + 0.7 * smoothstep(0.15, 0.3, m) + 0.1 * sin(29.0 * az));
  }
  if (uFar == 3)
    return uFarHeight * (0.2 + 0.45 * (1.0 - abs(sin(3.0 * az + 0.7))) +
                         0.35 * (1.0 - abs(sin(8.0 * az + 2.1))));
  // Skyline: a block every 1.5 degrees, its height from a hash of its number.
  float cell = floor(az * 38.2);
  float r = fract(sin(cell * 12.9898) * 43758.5453);
  return uFarHeight * (0.15 + 0.85 * r * r);
}

void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uEye);
  vec3 horizon = uHorizon;
  float h = dir.y;
  vec3 sky = h > 0.0 ? mix(horizon, uZenith, sqrt(h)) : mix(horizon, horizon * vec3(0.7, 0.68, 0.62), clamp(-h * 6.0, 0.0, 1.0));
  float c = max(dot(dir, uSunDir), 0.0);
  // The sun's glow in three widths; powers by squaring, not a log and an exp each.
  float c2 = c * c, c6 = c2 * c2 * c2, c12 = c6 * c6, c48 = c12 * c12 * c12 * c12;
  float c60 = c48 * c12, c120 = c60 * c60, c480 = c120 * c120 * c120 * c120;
  sky += uSunColor * (c480 * c120 * 1.6 + c60 * 0.18 + c6 * 0.05);
  sky += vec3(1.0, 0.95, 0.85) * smoothstep(0.99955, 0.9997, c) * 4.0;
  if (uClouds != 0 && h > 0.0) {
    vec2 uv = dir.xz / (h + 0.1) * 0.12;
    uv = mat2(uCloudTurn.x, uCloudTurn.y, -uCloudTurn.y, uCloudTurn.x) * uv;
    float a = texture(uTextures, vec3(uv, float(uCloudLayer))).a;
    float t = 0.5 - uCloudCover;
    float cover = clamp((a - t) / (1.0 - t), 0.0, 1.0);
    // Lit from the sun's side, greyer in their thick middles.
    vec3 cloud = mix(horizon, uCloudColor, 0.75) * (0.8 + 0.3 * c) * (1.05 - 0.25 * a * a);
    sky = mix(sky, cloud, cover * smoothstep(0.0, 0.25, h) * 0.85);
  }
  if (uFar != 0 && h > -0.05 && h < uFarHeight) {
    float top = farProfile(atan(dir.z, dir.x));
    if (h < top) {
      // Hazier towards its foot, as a far range is.
      float haze = 0.2 + 0.5 * clamp(1.0 - h / max(top, 1e-4), 0.0, 1.0);
      vec3 land = mix(uFarColor, horizon, haze);
      if (uFar == 3)  // snow on the peaks' tops
        land = mix(land, mix(vec3(0.9, 0.93, 0.97), horizon, 0.2), smoothstep(0.72, 0.82, h / uFarHeight));
      if (uFar == 4) {  // lit windows in the blocks
        vec2 w = vec2(atan(dir.z, dir.x) * 600.0, h * 900.0);
        float lit = step(0.82, fract(sin(dot(floor(w), vec2(12.9898, 78.233))) * 43758.5453));
        lit *= step(0.3, fract(w.x)) * step(0.35, fract(w.y)) * step(0.3, h / top);
        land = mix(land, vec3(1.0, 0.75, 0.4), lit * 0.8);
      }
      sky = land;
    }
  }
  fragColor = vec4(encode(tone(sky)), 1.0);
}
)";

// Vertex numbers 0 to 3 give the corners (-1, -1), (1, -1), (-1, 1) and (1, 1), the order of a
// four-vertex triangle strip, so the buffer holds only per-instance data. iPosSize.w is the full
// width: a size of 2 puts the edges 1 from the centre, provided uRight and uUp have unit length.
// These two are the same for the whole draw, so the quads are all parallel. Locations 0 and 1 mean
// something else in the mesh shaders, so the vertex layout cannot be shared with them.
const char* const kParticleVertex = R"(#version 330 core
layout(location = 0) in vec4 iPosSize;
layout(location = 1) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
  vUv = corner;
  vColor = iColor;
  vec3 p = iPosSize.xyz + (uRight * corner.x + uUp * corner.y) * (iPosSize.w * 0.5);
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// r is the squared distance from the centre, which saves a square root; halfway out it is 0.25 and
// the strength 0.56. The discard is needed for more than speed: past the circle (1 - r) squared
// grows again and would be back at full strength in the quad's corners, where r is 2. The falloff
// scales colour and alpha together, as premultiplied colour needs; a blend that multiplied by the
// source alpha as well would apply it twice.
const char* const kParticleFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = dot(vUv, vUv);
  if (r > 1.0) discard;
  float a = (1.0 - r) * (1.0 - r);
  fragColor = vColor * a;
}
)";

// uScale has to be 2 divided by the size of the area in aPos units: at a width of 1280, x = 640
// lands on 0, the middle. Nothing flips y here, so with a positive scale it grows upwards. aLocal
// runs from minus to plus the half size across the quad, while aBox must be the same at each of
// its vertices, or interpolation would bend the corners that kUiFragment works out from it.
const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;  // pixels from the quad's centre
layout(location = 4) in vec4 aBox;    // the quad's half size, its corners' radius, a ring's width
uniform vec2 uScale;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vBox;
void main() {
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  vBox = aBox;
  gl_Position = vec4(aPos * uScale - 1.0, 0.0, 1.0);
}
)";

// d is the signed distance to the rounded edge, negative inside. With a half size of 50 by 20 and
// a radius of 8, the point (50, 0) gives q = (8, -12) and d = 0, so half the alpha; half a pixel
// further in it is whole, and the corner (50, 20) has d = 3.3 and vanishes. For a ring 2 wide, d
// becomes |d + 1| - 1: full strength one pixel inside the edge, half at two, nothing deeper in.
// Only alpha is reduced, so the blend must weigh the colour by it. Quads with neither radius nor
// ring skip this and keep hard edges.
const char* const kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vBox;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  fragColor = vColor * texture(uTexture, vUv);
  // Rounded corners: the distance outside the rounded box, in pixels, fades the last one out.
  // A ring keeps only the band of its width inside the edge.
  if (vBox.z > 0.0 || vBox.w > 0.0) {
    vec2 q = abs(vLocal) - (vBox.xy - vBox.z);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vBox.z;
    if (vBox.w > 0.0) d = abs(d + 0.5 * vBox.w) - 0.5 * vBox.w;
    fragColor.a *= clamp(0.5 - d, 0.0, 1.0);
  }
}
)";

}  // namespace platform::gl::shaders
