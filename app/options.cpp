// SPDX-License-Identifier: MIT
// Flag parsing; every value is checked so a typo is an error, not a silent default.
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Turns the argument list into fields of an Options, walking it from left to right and stopping at
// the first flag it cannot accept. Two strict number readers back the numeric flags: they succeed
// only when the whole text is a number, and parseOptions then adds each flag's range test and
// words the error with the text it found. Fields are written as their flags are met, so after a
// failure the caller's Options may already hold the earlier flags, and a flag given twice keeps
// its later value.
bool toDouble(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // strtod stops at the first character it cannot use, so "12abc" leaves end short of the string's
  // end. An empty string would pass that test, hence the separate check; isfinite turns away
  // "inf", "nan" and overflows such as "1e999".
  return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

template <class T>
bool toInt(const std::string& s, T& out) {
  // from_chars skips no spaces and takes no plus sign, and it accepts a minus only when T is
  // signed. A number too large for T comes back as an error in ec and leaves out unchanged.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

const char* versionText() { return "stuntdrive " STUNTDRIVE_VERSION "\n"; }

const char* usageText() {
  return "usage: stuntdrive [--headless] [--data-dir DIR] [--seconds S] [--fps N] [--seed N]\n"
         "                  [--script FILE] [--scene FILE] [--car N] [--level N] [--verbose]\n"
         "                  [--screenshot FILE] [--window] [--no-vsync]\n"
         "                  [--size WxH] [--autoplay] [--replay N] [--version]\n"
         "  --headless      no window: fixed frame time, as fast as the machine runs\n"
         "  --data-dir DIR  where save.db lives (default $XDG_DATA_HOME/stuntdrive)\n"
         "  --seconds S     end the run after S seconds of frames\n"
         "  --fps N         frames per second of the fixed frame time (default 60)\n"
         "  --seed N        fix the random draws\n"
         "  --script FILE   run a scenario; exit 0 all checks held, 1 a check failed, 2 bad file\n"
         "  --scene FILE    start from this scene file instead of the boot scene\n"
         "  --car N         choose car N before the first scene\n"
         "  --level N       choose level N and start in the level scene\n"
         "  --verbose       echo the debug log\n"
         "  --screenshot F  with a window: save the last frame to F (PNG) when the run ends\n"
         "  --window        run a --script in a window (real frames, drawn) instead of headless\n"
         "  --no-vsync      do not wait for the display between frames (for measuring)\n"
         "  --size WxH      the window's size in pixels (default 1280x720)\n"
         "  --autoplay      the autopilot drives: --level N plays that level, without --level\n"
         "                  levels 1 to 20 in turn; prints what happens and a results table\n"
         "                  (headless: exit 1 when a level was not finished)\n"
         "  --replay N      play the best run of level N (with --car, else car 1) back in the\n"
         "                  window: Space pause, . step, [ ] or 1-5 speed, C or a mouse drag\n"
         "                  orbit, wheel zoom, Escape quits; with --headless print its time and\n"
         "                  save-point splits; exit 2 when there is none\n"
         "  --version       print the version and exit\n";
}

bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the value and moves i onto it, so the loop does not read it again
    // as a flag. It may start with a dash, as in "--seed -1". The reference a still names the flag
    // afterwards, which the error texts rely on.
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--window") {
      o.window = true;
    } else if (a == "--no-vsync") {
      o.vsync = false;
    } else if (a == "--size") {
      if (!value(v)) return false;
      // "800x600" splits at index 3 into "800" and "600". With a second x, as in "1x2x3", the
      // height text is "2x3", which toInt refuses.
      const auto x = v.find('x');
      if (x == std::string::npos || !toInt(v.substr(0, x), o.width) ||
          !toInt(v.substr(x + 1), o.height) || o.width < 64 || o.height < 64 || o.width > 16384 ||
          o.height > 16384)
        return error = "--size needs WIDTHxHEIGHT in pixels (64 to 16384), found " + v, false;
      // Set only once both numbers have passed, because width and height hold usable defaults and
      // cannot themselves show whether the flag was given.
      o.sized = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return false;
    } else if (a == "--script") {
      if (!value(o.script)) return false;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return false;
    } else if (a == "--scene") {
      if (!value(o.scene)) return false;
    } else if (a == "--seconds") {
      // Bounded above so the frame count fits; a million seconds is over eleven days of play.
      double s;
      if (!value(v)) return false;
      if (!toDouble(v, s) || s < 0 || s > 1e6)
        return error = "--seconds needs a number of seconds from 0 to 1000000, found " + v, false;
      // Stored in an optional, so "--seconds 0" stays distinct from no limit given.
      o.seconds = s;
    } else if (a == "--fps") {
      if (!value(v)) return false;
      if (!toDouble(v, o.fps) || o.fps < 1 || o.fps > 1000)
        return error = "--fps needs a number from 1 to 1000, found " + v, false;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      // Any 64-bit value: a negative one stands for its two's complement.
      std::int64_t negative;
      // "-1" is read as signed and becomes 18446744073709551615. Values above the signed maximum
      // fail this first read and reach the unsigned one below, which also takes the ordinary
      // non-negative seeds.
      if (toInt(v, negative) && negative < 0)
        o.seed = static_cast<std::uint64_t>(negative);
      else if (!toInt(v, o.seed))
        return error = "--seed needs a whole number that fits in 64 bits, found " + v, false;
    } else if (a == "--car") {
      // The game has four cars and twenty levels; any other number would play a level with
      // nothing in it.
      int n;
      if (!value(v)) return false;
      if (!toInt(v, n) || n < 1 || n > 4)
        return error = "--car needs a car number from 1 to 4, found " + v, false;
      o.car = n;
    } else if (a == "--replay") {
      int n;
      if (!value(v)) return false;
      if (!toInt(v, n) || n < 1 || n > 20)
        return error = "--replay needs a level number from 1 to 20, found " + v, false;
      o.replay = n;
    } else if (a == "--level") {
      int n;
      if (!value(v)) return false;
      if (!toInt(v, n) || n < 1 || n > 20)
        return error = "--level needs a level number from 1 to 20, found " + v, false;
      o.level = n;
    } else {
      // Arguments without a dash land here too, as no positional ones are accepted.
      error = "unknown option " + a;
      return false;
    }
  }
  return true;
}
