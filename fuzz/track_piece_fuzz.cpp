// SPDX-License-Identifier: MIT
// Fuzz target: piece strings, one a line, as a scene's Track holds them. Whatever parses is laid
// out, followed as a path and meshed, as Track does with the good pieces of a hand-written scene.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/game_classes.h"
#include "platform/track/track.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  registerGameClasses();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  std::vector<platform::TrackPiece> pieces;
  std::size_t bad = 0;
  std::string why;
  if (!platform::parsePieces(lines, pieces, bad, why)) pieces.resize(bad);
  const platform::TrackLayout layout = platform::layTrack(pieces, {});
  const platform::TrackPath path = platform::pathOf(layout);
  for (double d = -10.0; d < path.length() + 10.0; d += 7.0) (void)path.at(d);
  (void)platform::meshOf(layout);
  return 0;
}
