// SPDX-License-Identifier: MIT
// WAV chunks read byte by byte (little-endian whatever the machine), so a truncated or foreign
// file is reported rather than read past its end.
#include "platform/audio/wav_file.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace platform::meter {

namespace {

// Turns WAV or raw float bytes into a Recording, and a Recording back into WAV bytes. A file is
// read whole into memory, then parseWav walks its chunks, keeping the format until the samples
// turn up and stopping there. Failures come back as a message in the ReadResult, worded so that
// readWav can put the file's name in front. le() does no bounds check, so its callers make sure
// the bytes exist first.
std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

ReadResult fail(std::string why) { return {{}, std::move(why)}; }

bool slurp(const std::filesystem::path& file, std::string& bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

}  // namespace

ReadResult parseWav(const std::string& b) {
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
    return fail("not a WAV file (no RIFF/WAVE header)");
  int format = 0, channels = 0, rate = 0, bits = 0;
  bool haveFormat = false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const std::size_t size = le(b, at + 4, 4);
    const std::size_t body = at + 8;
    // Compared by subtraction, as body is never beyond the end here; every read inside the chunk
    // relies on this check.
    if (size > b.size() - body)
      return fail("a truncated WAV file (chunk \"" + id + "\" runs past the end)");
    if (id == "fmt ") {
      if (size < 16) return fail("a WAV file with a broken format chunk");
      format = static_cast<int>(le(b, body, 2));
      channels = static_cast<int>(le(b, body + 2, 2));
      rate = static_cast<int>(le(b, body + 4, 4));
      bits = static_cast<int>(le(b, body + 14, 2));
      // 0xFFFE marks the extensible layout, where the real format code is the first two bytes of
      // the sub-format at offset 24; hence the need for 26 bytes.
      if (format == 0xFFFE && size >= 26) format = static_cast<int>(le(b, body + 24, 2));
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) return fail("a WAV file with its samples before their format");
      const bool pcm = format == 1 && (bits == 16 || bits == 24 || bits == 32);
      const bool flt = format == 3 && bits == 32;
      if (!pcm && !flt)
        return fail("a WAV file in a sample format this meter does not read (format " +
                    std::to_string(format) + ", " + std::to_string(bits) +
                    " bits; it reads 16/24/32-bit integer and 32-bit float)");
      // A rate too large for an int has turned negative by now and is refused here as well.
      if (channels < 1 || rate < 1) return fail("a WAV file with no channels or no rate");
      const std::size_t width = static_cast<std::size_t>(bits / 8);
      Recording r{{}, channels, rate};
      // Rounds down to whole frames: 10 bytes of 16-bit stereo hold 5 samples, of which 4 are
      // kept.
      r.samples.resize(size / width / channels * channels);
      for (std::size_t i = 0; i < r.samples.size(); ++i) {
        const std::size_t p = body + i * width;
        if (flt) {
          const std::uint32_t u = le(b, p, 4);
          std::memcpy(&r.samples[i], &u, 4);
        } else {
          // Shifting the sample to the top of the word puts its sign bit in place, so one divisor
          // serves every width: 16-bit 0x8000 becomes 0x80000000, which is -1.0.
          const std::uint32_t u = le(b, p, static_cast<int>(width)) << (32 - bits);
          r.samples[i] = static_cast<float>(static_cast<std::int32_t>(u) / 2147483648.0);
        }
      }
      return {std::move(r), ""};
    }
    // A chunk of 5 bytes is stepped over as 6. If the last one lacks its padding, `at` passes the
    // end and the loop stops.
    at = body + size + (size & 1);  // chunks are padded to an even length
  }
  return fail("a WAV file with no samples (no data chunk)");
}

ReadResult readWav(const std::filesystem::path& file) {
  std::string bytes;
  if (!slurp(file, bytes)) return fail("cannot read " + file.string());
  ReadResult r = parseWav(bytes);
  if (!r.ok()) r.error = file.string() + " is " + r.error;
  return r;
}

ReadResult readRawFloat(const std::filesystem::path& file, int rate, int channels) {
  std::string bytes;
  if (!slurp(file, bytes)) return fail("cannot read " + file.string());
  if (rate < 1 || channels < 1) return fail("a raw recording needs a rate and a channel count");
  // A WAV header would otherwise be taken for samples and heard as a burst of noise.
  if (bytes.compare(0, 4, "RIFF") == 0)
    return fail(file.string() + " is a WAV file, not raw samples (leave out --raw)");
  if (bytes.size() % (4 * static_cast<std::size_t>(channels)) != 0)
    return fail(file.string() + " is not whole frames of " + std::to_string(channels) +
                "-channel 32-bit floats");
  Recording r{std::vector<float>(bytes.size() / 4), channels, rate};
  std::memcpy(r.samples.data(), bytes.data(), bytes.size());
  return {std::move(r), ""};
}

std::string wavBytes(const Recording& r) {
  std::string b;
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
  };
  const auto data = static_cast<std::uint32_t>(r.samples.size() * 4);
  b += "RIFF";
  // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
  // data header make 36.
  put(36 + data, 4);
  b += "WAVEfmt ";
  put(16, 4);
  // Format 3 is floating point, which parseWav reads back bit for bit, with no scaling or
  // clipping.
  put(3, 2);
  put(static_cast<std::uint32_t>(r.channels), 2);
  put(static_cast<std::uint32_t>(r.rate), 4);
  // Bytes a second, then bytes a frame: 352800 and 8 for stereo at 44100 Hz.
  put(static_cast<std::uint32_t>(r.rate * r.channels * 4), 4);
  put(static_cast<std::uint32_t>(r.channels * 4), 2);
  put(32, 2);
  b += "data";
  put(data, 4);
  for (float s : r.samples) {
    std::uint32_t u;
    std::memcpy(&u, &s, 4);
    put(u, 4);
  }
  return b;
}

}  // namespace platform::meter
