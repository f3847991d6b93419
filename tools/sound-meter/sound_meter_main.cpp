// SPDX-License-Identifier: MIT
// sound-meter: measures a recording of the game's output (a WAV file, or the raw floats SDL's
// disk audio driver writes) as tests/ measure offline renders: integrated and momentary
// loudness with K-weighting, true peak, and the energy per octave band.
//
//   sound-meter [--raw RATE CHANNELS] [--from S] [--to S] [--momentary] FILE
//
// A raw disk-driver recording: SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=out.raw stuntdrive ...,
// then sound-meter --raw 44100 2 out.raw. Exits 2 for a file it cannot read or does not know.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/sound_meter.h"
#include "platform/audio/wav_file.h"

namespace {

using namespace platform::meter;

int usage(const char* why) {
  std::fprintf(stderr,
               "sound-meter: %s\nusage: sound-meter [--raw RATE CHANNELS] [--from S] [--to S] "
               "[--momentary] FILE\n",
               why);
  return 2;
}

bool number(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  std::string file;
  double rate = 0, channels = 0, from = 0, to = 1e12;
  bool raw = false, listMomentary = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--raw" && i + 2 < argc) {
      raw = true;
      if (!number(argv[i + 1], rate) || !number(argv[i + 2], channels) || rate < 1 ||
          channels < 1 || channels > 8)
        return usage("--raw wants a rate in Hz and a channel count (1-8)");
      i += 2;
    } else if ((a == "--from" || a == "--to") && i + 1 < argc) {
      if (!number(argv[++i], a == "--from" ? from : to)) return usage("--from/--to want seconds");
    } else if (a == "--momentary") {
      listMomentary = true;
    } else if (!a.empty() && a[0] == '-') {
      return usage(("unknown option " + a).c_str());
    } else if (file.empty()) {
      file = a;
    } else {
      return usage("one file at a time");
    }
  }
  if (file.empty()) return usage("no file given");
  const ReadResult read =
      raw ? readRawFloat(file, static_cast<int>(rate), static_cast<int>(channels)) : readWav(file);
  if (!read.ok()) {
    std::fprintf(stderr, "sound-meter: %s\n", read.error.c_str());
    return 2;
  }
  const Recording r = read.recording.slice(from, to);
  std::printf("%s: %d channel(s) at %d Hz, %.2f s measured\n", file.c_str(), r.channels, r.rate,
              r.seconds());
  const std::vector<double> m = momentaryLufs(r);
  double loudest = kSilence;
  for (double v : m) loudest = std::max(loudest, v);
  std::printf("integrated loudness: %.1f LUFS\n", integratedLufs(r));
  std::printf("momentary loudness: max %.1f LUFS, largest rise within 1 s %.1f LU\n", loudest,
              largestRise(m, 1.0));
  std::printf("true peak: %.1f dBTP\n", truePeakDb(r));
  const std::vector<double> spectrum = powerSpectrum(r);
  std::printf("octave bands (dBFS):");
  for (double centre = 31.25; centre < r.rate / 2.0; centre *= 2)
    std::printf(" %g:%.1f", centre,
                bandDb(spectrum, r.rate, centre / 1.41421356, centre * 1.41421356));
  std::printf("\n");
  if (listMomentary)
    for (std::size_t i = 0; i < m.size(); ++i) std::printf("%.1f %.1f\n", 0.1 * i, m[i]);
  return 0;
}
