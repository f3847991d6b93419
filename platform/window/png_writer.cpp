// SPDX-License-Identifier: MIT
// PNG is a signature and three chunks here (header, zlib-compressed rows, end), each with a CRC.
#include "platform/window/png_writer.h"

#include <zlib.h>

#include <cstdio>

namespace platform {

namespace {
// Builds a complete PNG in memory and writes it to disk in one go. writePng() puts a filter byte
// before each row, compresses the rows with zlib and passes each part through chunk(), which
// frames it with length, type and CRC. be32() writes integers high byte first whatever the
// machine's byte order.
void be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void chunk(std::vector<std::uint8_t>& out, const char* type,
           const std::vector<std::uint8_t>& data) {
  be32(out, static_cast<std::uint32_t>(data.size()));
  // Taken after the length is written: the CRC covers type and data but not the length.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  be32(out, static_cast<std::uint32_t>(crc));
}
}  // namespace

bool writePng(const std::filesystem::path& file, int width, int height,
              const std::vector<std::uint8_t>& rgb) {
  // Widened before multiplying, so the product is not computed in int. A 2 x 2 image must bring 12
  // bytes.
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width) * height * 3)
    return false;
  std::vector<std::uint8_t> raw;
  raw.reserve(rgb.size() + static_cast<std::size_t>(height));
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    raw.insert(raw.end(), rgb.begin() + static_cast<long>(y * stride),
               rgb.begin() + static_cast<long>((y + 1) * stride));
  }
  // Worst-case size for the buffer; compress2 overwrites it with the bytes really used, and the
  // resize below trims to that.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
    return false;
  packed.resize(packedSize);

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> header;
  be32(header, static_cast<std::uint32_t>(width));
  be32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", {});
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // fclose comes first so the file is closed even after a short write; it also reports errors from
  // flushing buffered data.
  return std::fclose(f) == 0 && ok;
}

}  // namespace platform
