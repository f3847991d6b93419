// SPDX-License-Identifier: MIT
// Recordings on disk for the sound meter: WAV files (16-, 24- or 32-bit integer, or 32-bit
// float) and the raw float samples SDL's disk audio driver writes. Reading never throws: a file
// that is not what it should be comes back with a message saying what it is not.
#pragma once

#include <filesystem>
#include <string>

#include "platform/audio/sound_meter.h"

namespace platform::meter {

struct ReadResult {
  Recording recording;
  std::string error;  // empty when the file was read
  bool ok() const { return error.empty(); }
};

// A RIFF/WAVE file from bytes in memory, or from a file.
ReadResult parseWav(const std::string& bytes);
ReadResult readWav(const std::filesystem::path& file);
// Interleaved 32-bit floats in this machine's byte order, with no header.
ReadResult readRawFloat(const std::filesystem::path& file, int rate, int channels);

// A 32-bit float WAV of `r` (for tests and for keeping a render to listen to).
std::string wavBytes(const Recording& r);

}  // namespace platform::meter
