// SPDX-License-Identifier: MIT
// The pose blob: a 4-byte marker, the sample count, then the deflated deltas.
#include "platform/replay/pose_track.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

namespace {

// Packs a list of poses into a blob and unpacks it again. encodePoses rounds each sample to nine
// integers, writes the change of each from the sample before as a varint, deflates the result and
// puts an 8-byte header in front. decodePoses checks the header, inflates the rest and adds the
// changes up again. Both start from nine zeros and use the same order of values, so a change to
// one side must be made in the other.
constexpr char kMarker[4] = {'S', 'D', 'P', '1'};
constexpr int kValues = 9;  // x y z, qw qx qy qz, steer, spin
// A varint of a 32-bit zig-zagged delta takes at most 5 bytes.
constexpr std::size_t kMaxRawBytesPerSample = kValues * 5;

std::int32_t clampToInt(double v) {
  // Half the 32-bit range, so that the difference of two clamped values still fits: 1073741823 -
  // (-1073741824) is 2147483647, the largest int32.
  const double lo = std::numeric_limits<std::int32_t>::min() / 2;
  const double hi = std::numeric_limits<std::int32_t>::max() / 2;
  return static_cast<std::int32_t>(std::lround(std::clamp(v, lo, hi)));
}

// The integers a sample is kept as.
void quantise(const PoseSample& s, std::int32_t out[kValues]) {
  glm::quat q = glm::normalize(s.rotation);
  if (q.w < 0.0f) q = -q;  // one of the two signs for the same rotation, so deltas stay small
  out[0] = clampToInt(s.position.x * 100.0);
  out[1] = clampToInt(s.position.y * 100.0);
  out[2] = clampToInt(s.position.z * 100.0);
  out[3] = clampToInt(q.w * 32767.0);
  out[4] = clampToInt(q.x * 32767.0);
  out[5] = clampToInt(q.y * 32767.0);
  out[6] = clampToInt(q.z * 32767.0);
  out[7] = clampToInt(s.steerDegrees * 10.0);
  // Taking off the floor gives a positive fraction for backward turns too: -0.25 becomes 0.75,
  // kept as 192. A fraction of 0.999 rounds to 256, which the mask turns into 0, the same angle.
  const double frac = s.spinTurns - std::floor(s.spinTurns);
  out[8] = clampToInt(frac * 256.0) & 0xff;
}

PoseSample restore(const std::int32_t v[kValues]) {
  PoseSample s;
  s.position = glm::vec3(v[0], v[1], v[2]) / 100.0f;
  // Rounding leaves the length slightly off 1, so the quaternion is normalised again.
  s.rotation =
      glm::normalize(glm::quat(v[3] / 32767.0f, v[4] / 32767.0f, v[5] / 32767.0f, v[6] / 32767.0f));
  s.steerDegrees = v[7] / 10.0f;
  s.spinTurns = static_cast<float>(v[8] & 0xff) / 256.0f;
  return s;
}

void putVarint(std::string& out, std::int32_t delta) {
  // Zig-zag: small deltas of either sign become small unsigned numbers.
  std::uint32_t z =
      (static_cast<std::uint32_t>(delta) << 1) ^ static_cast<std::uint32_t>(delta >> 31);
  // Seven bits a byte, lowest first, with the top bit set while more follow. A delta of 150 is
  // zig-zagged to 300 and stored as AC 02.
  while (z >= 0x80) {
    out.push_back(static_cast<char>((z & 0x7f) | 0x80));
    z >>= 7;
  }
  out.push_back(static_cast<char>(z));
}

bool getVarint(const std::string& in, std::size_t& at, std::int32_t& delta) {
  std::uint32_t z = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (at >= in.size()) return false;
    const auto b = static_cast<std::uint8_t>(in[at++]);
    if (shift == 28 && (b & 0xf0)) return false;  // more than 32 bits
    z |= static_cast<std::uint32_t>(b & 0x7f) << shift;
    if (!(b & 0x80)) {
      // Undoes the zig-zag: an even z is halved, an odd one has the bits of its half flipped, so
      // 300 gives 150 and 1 gives -1.
      delta = static_cast<std::int32_t>((z >> 1) ^ (~(z & 1) + 1));
      return true;
    }
  }
  return false;
}

void putU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Lowest byte first, as putU32 writes it. The caller must already know that four bytes exist at
// `at`.
std::uint32_t getU32(const std::string& in, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(in[at + i])) << (8 * i);
  return v;
}

}  // namespace

std::string encodePoses(const std::vector<PoseSample>& samples) {
  std::string raw;
  raw.reserve(samples.size() * 4);
  std::int32_t last[kValues] = {};
  for (const PoseSample& s : samples) {
    std::int32_t now[kValues];
    quantise(s, now);
    for (int i = 0; i < kValues; ++i) {
      // Spin wraps at a full turn: the shorter way round is the delta.
      std::int32_t d = now[i] - last[i];
      // From 250 to 2 the difference is -248, whose low byte is 8, so a small step forward is
      // stored. The decoder gets back (250 + 8) & 0xff = 2.
      if (i == 8) d = static_cast<std::int8_t>(static_cast<std::uint8_t>(d & 0xff));
      putVarint(raw, d);
      last[i] = now[i];
    }
  }
  uLongf packed = compressBound(static_cast<uLong>(raw.size()));
  std::string out(8 + packed, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data() + 8), &packed,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                Z_BEST_COMPRESSION) != Z_OK)
    return {};
  out.resize(8 + packed);
  out.replace(0, 4, kMarker, 4);
  std::string count;
  putU32(count, static_cast<std::uint32_t>(samples.size()));
  out.replace(4, 4, count);
  return out;
}

std::optional<std::vector<PoseSample>> decodePoses(const std::string& blob, std::string& why) {
  if (blob.size() > kMaxPoseBlobBytes) {
    why = "it is " + std::to_string(blob.size()) + " bytes, more than a drive can take";
    return std::nullopt;
  }
  if (blob.size() < 8 || blob.compare(0, 4, kMarker, 4) != 0) {
    why = "it is not a recorded drive";
    return std::nullopt;
  }
  const std::uint32_t count = getU32(blob, 4);
  if (count == 0 || count > kMaxPoseSamples) {
    why = "it claims " + std::to_string(count) + " steps";
    return std::nullopt;
  }
  // Room for the longest form of every value, at most 90000 * 45 = 4050000 bytes. uncompress fails
  // rather than write past it.
  std::string raw(count * kMaxRawBytesPerSample, '\0');
  uLongf rawSize = static_cast<uLongf>(raw.size());
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize,
                 reinterpret_cast<const Bytef*>(blob.data() + 8),
                 static_cast<uLong>(blob.size() - 8)) != Z_OK) {
    why = "its data does not unpack (truncated or damaged)";
    return std::nullopt;
  }
  // Cut to what was really unpacked, so that getVarint stops at the end of the data and not in the
  // zero filling.
  raw.resize(rawSize);
  std::vector<PoseSample> out;
  out.reserve(count);
  std::int32_t v[kValues] = {};
  std::size_t at = 0;
  for (std::uint32_t n = 0; n < count; ++n) {
    for (int i = 0; i < kValues; ++i) {
      std::int32_t d;
      if (!getVarint(raw, at, d)) {
        why = "it ends inside step " + std::to_string(n + 1) + " of " + std::to_string(count);
        return std::nullopt;
      }
      v[i] = i == 8 ? (v[i] + d) & 0xff : v[i] + d;
    }
    const PoseSample s = restore(v);
    if (!std::isfinite(s.rotation.w) || std::abs(v[3]) > 32767 || std::abs(v[4]) > 32767 ||
        std::abs(v[5]) > 32767 || std::abs(v[6]) > 32767) {
      why = "step " + std::to_string(n + 1) + " is not a rotation";
      return std::nullopt;
    }
    out.push_back(s);
  }
  // Bytes left over mean that the count and the data disagree.
  if (at != raw.size()) {
    why = "it holds more than its " + std::to_string(count) + " steps";
    return std::nullopt;
  }
  return out;
}

}  // namespace platform
