// SPDX-License-Identifier: MIT
// Parsing and the run loop; the commands themselves are in scenario_commands.cpp.
#include "platform/scenario/scenario.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>

#include "platform/host/game_host.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Far beyond any scenario's needs, and small enough that counting frames cannot overflow or
// run for days: 10^7 frames is under three hours of game time at 1000 frames per second.
constexpr double kMaxFrames = 1e7;
// At 60 frames per second this is 6 * 10^7 frames, far inside the 64-bit count that run() makes
// from it.
constexpr double kMaxWaitSeconds = 1e6;

// Dropping "\r" lets files with Windows line endings parse like any other.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  // A blank string has to leave here: substr() throws when its start is npos.
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Splits on blanks; "a quoted run" is one word. False on an unclosed quote.
bool tokenize(const std::string& line, std::vector<std::string>& words,
              std::vector<std::size_t>& starts) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    // Offset of the word in the line, at the opening quote if it has one, so starts[k] belongs to
    // words[k]. `mark "Big Car"` gives the words mark and Big Car with starts 0 and 5. After an
    // unclosed quote `starts` is one longer, and parse() drops both.
    starts.push_back(i);
    if (line[i] == '"') {
      const auto close = line.find('"', i + 1);
      if (close == std::string::npos) return false;
      words.push_back(line.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      // A quote counts only at the beginning of a word; inside a bare word it is an ordinary
      // character.
      const auto end = line.find_first_of(" \t\r", i);
      words.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
      i = end == std::string::npos ? line.size() : end;
    }
  }
  return true;
}

}  // namespace

// The rest of the line from argument `from` on, cut from the original text so that runs of blanks
// survive, with one enclosing pair of quotes removed. Arguments are counted after the command's
// own words; past the last one the result is empty.
std::string CommandArgs::text(std::size_t from) const {
  if (from >= starts.size()) return {};
  std::string t = trim(line.substr(starts[from]));
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
  return t;
}

// The key with the most matching words wins, whatever the order of registration: `mark key coins`
// fits both `mark` and `mark key`, and the second is taken with `used` = 2. Between equal keys the
// first registered stays. Without a match the result is null and `used` is 0.
const CommandDef* CommandTable::match(const std::vector<std::string>& words,
                                      std::size_t& used) const {
  const CommandDef* best = nullptr;
  std::size_t bestLen = 0;
  for (const auto& s : defs_) {
    std::vector<std::string> keyWords;
    std::vector<std::size_t> ignored;
    tokenize(s.key, keyWords, ignored);
    if (keyWords.size() > words.size() || keyWords.size() <= bestLen) continue;
    bool same = true;
    for (std::size_t i = 0; i < keyWords.size() && same; ++i) same = keyWords[i] == words[i];
    if (same) {
      best = &s;
      bestLen = keyWords.size();
    }
  }
  used = bestLen;
  return best;
}

// Fills `l` from one trimmed line. On false `l` may be half filled and must be thrown away, as
// both callers do.
bool ScenarioRunner::parse(const std::string& line, Line& l, std::string& why) {
  std::vector<std::string> words;
  std::vector<std::size_t> starts;
  if (!tokenize(line, words, starts)) {
    why = "a quote is not closed";
    return false;
  }
  std::size_t used = 0;
  const CommandDef* def = scenarioCommands().match(words, used);
  if (!def) {
    why = "unknown command \"" + line + "\"";
    return false;
  }
  l.def = def;
  l.args.line = line;
  // Words and starts lose the same number of leading entries, which keeps their indexes paired for
  // CommandArgs::text(). `mark key coins` leaves the word coins and the start 9.
  l.args.words.assign(words.begin() + static_cast<long>(used), words.end());
  l.args.starts.assign(starts.begin() + static_cast<long>(used), starts.end());
  const std::size_t n = l.args.words.size();
  // SIZE_MAX as the maximum means no upper limit.
  if (n < def->minWords || (def->maxWords != SIZE_MAX && n > def->maxWords)) {
    why = "\"" + def->key + "\" takes " + std::to_string(def->minWords) +
          (def->maxWords == def->minWords ? ""
           : def->maxWords == SIZE_MAX    ? " or more"
                                          : " to " + std::to_string(def->maxWords)) +
          " arguments, found " + std::to_string(n);
    return false;
  }
  return true;
}

// The whole file is parsed before anything runs, so a mistake in the last line is reported before
// the first command has had an effect. Loading stops at the first error.
bool ScenarioRunner::load(const std::filesystem::path& file, std::string& error) {
  file_ = file.string();
  lines_.clear();
  // A device or a huge file would be read without end; no scenario comes near this size.
  constexpr std::uintmax_t kMaxFileBytes = 16u << 20;
  std::error_code ec;
  // A missing file passes this test and the size test, and is reported when opening it fails.
  if (fs::exists(file, ec) && !fs::is_regular_file(file, ec)) {
    error = file_ + ": is not a regular file";
    return false;
  }
  if (const auto size = fs::file_size(file, ec); !ec && size > kMaxFileBytes) {
    error = file_ + ": is larger than 16 MB";
    return false;
  }
  std::ifstream in(file);
  if (!in) {
    error = file_ + ": cannot be read";
    return false;
  }
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    // Blank lines and comments are counted too, so messages give the line number an editor shows.
    ++number;
    const std::string line = trim(raw);
    if (line.empty() || line[0] == '#') continue;
    const std::string where = file_ + ":" + std::to_string(number) + ": ";
    Line l;
    l.number = number;
    if (!parse(line, l, error)) {
      error = where + error;
      return false;
    }
    const CommandDef* def = l.def;
    if (def->key == "wait" || def->key == "frames") {
      const bool wait = def->key == "wait";
      // Needs both commands to be registered with at least one argument.
      const std::string& w = l.args.words[0];
      char* end = nullptr;
      const double v = std::strtod(w.c_str(), &end);
      // strtod must use up the whole word, so `3s` is refused. `!(v >= 0)` is also true for NaN,
      // which `v < 0` would let through. `frames 2.5` is refused, `frames 1e3` means 1000.
      if (end != w.c_str() + w.size() || !(v >= 0) || !std::isfinite(v) ||
          (!wait && v != std::floor(v))) {
        error = where + "\"" + def->key + "\" needs a " +
                (wait ? "number of seconds" : "whole number of frames") + ", found \"" + w + "\"";
        return false;
      }
      if (v > (wait ? kMaxWaitSeconds : kMaxFrames)) {
        error = where + "\"" + def->key + "\" takes at most " +
                (wait ? "1000000 seconds" : "10000000 frames") + ", found \"" + w + "\"";
        return false;
      }
      l.amount = v;
    }
    lines_.push_back(std::move(l));
  }
  return true;
}

// Returns 0 when the scenario ends well or is stopped early (quit, frame limit, afterFrame), 1
// when an expectation fails, and 2 when a line or the scene cannot be used. After an early stop
// the remaining lines are not checked.
int ScenarioRunner::run(GameHost& host, const std::function<bool(std::string&)>& startScene,
                        std::optional<std::uint64_t> maxFrames) {
  ScenarioState state;
  state.screenshot = screenshot;
  // Looked for up front, so a run without a window stops before any command has acted.
  if (!screenshot)
    for (const Line& l : lines_)
      if (l.def->key == "screenshot") {
        std::fprintf(stderr, "%s:%d: screenshot needs a window: run with --window\n", file_.c_str(),
                     l.number);
        return 2;
      }
  std::uint64_t framesRun = 0;
  auto ensureScene = [&]() -> bool {
    if (state.sceneStarted) return true;
    // Set before the attempt, so startScene is called at most once from here. Commands ahead of
    // the first `wait` or `frames` run before this call.
    state.sceneStarted = true;
    std::string why;
    if (startScene(why)) return true;
    std::fprintf(stderr, "%s\n", why.c_str());
    return false;
  };
  for (const Line& l : lines_) {
    const std::string& key = l.def->key;
    const bool advances = key == "wait" || key == "frames";
    if (advances && !ensureScene()) return 2;
    if (advances) {
      // Both are bounded when the file is read, so the count fits and the loop ends.
      const std::uint64_t frames =
          key == "wait" ? static_cast<std::uint64_t>(std::llround(l.amount * host.options().fps))
                        : static_cast<std::uint64_t>(l.amount);
      // A wait is rounded to the nearest frame: 0.5 seconds at 30 frames per second is 15 frames,
      // 0.01 seconds is none.
      for (std::uint64_t i = 0; i < frames; ++i) {
        if (host.app().quitRequested()) return 0;
        // framesRun adds up over the whole scenario, not per line.
        if (maxFrames && framesRun >= *maxFrames) return 0;
        if (!state.tickKeys.empty()) {
          // Counted in unsigned so the largest value wraps instead of overflowing.
          const auto next = static_cast<std::int32_t>(
              static_cast<std::uint32_t>(host.save().get(state.tickKeys.front())) + 1u);
          // Every key gets the first key's value plus one, so they stay equal even if they began
          // apart. This comes before step(), so the frame already sees the new value.
          for (const std::string& k : state.tickKeys) host.save().set(k, next);
        }
        host.step();
        ++framesRun;
        if (afterFrame && !afterFrame()) return 0;
      }
      continue;
    }
    // Other commands run between frames; this loop does not step the game for them.
    const CommandResult r = l.def->run(host, state, l.args);
    if (r.outcome == CommandResult::Outcome::Failed) {
      std::fprintf(stderr, "%s:%d: %s\n", file_.c_str(), l.number, r.message.c_str());
      return 1;
    }
    if (r.outcome == CommandResult::Outcome::Invalid) {
      std::fprintf(stderr, "%s:%d: %s\n", file_.c_str(), l.number, r.message.c_str());
      return 2;
    }
  }
  // A scenario without `wait` or `frames` still has to prove that its scene starts.
  if (!ensureScene()) return 2;
  return 0;
}

// Runs one line against a game that is already going, with run()'s exit codes. The caller owns
// `state`, so what one call stores there is available to the next.
int ScenarioRunner::ask(GameHost& host, ScenarioState& state, const std::string& text,
                        std::string& message) {
  const std::string line = trim(text);
  Line l;
  if (!parse(line, l, message)) return 2;
  // Only what looks: frames are the page's to run, and the player's devices drive.
  const std::string& key = l.def->key;
  // rfind(..., 0) == 0 tests for a prefix; the trailing blank keeps out keys that merely begin
  // with the same letters.
  const bool looks = key.rfind("expect ", 0) == 0 || key == "print" ||
                     key.rfind("print ", 0) == 0 || key == "screenshot";
  if (!looks) {
    message = "\"" + key + "\" would drive the game; only print, expect and screenshot are asked";
    return 2;
  }
  const CommandResult r = l.def->run(host, state, l.args);
  message = r.message;
  switch (r.outcome) {
    case CommandResult::Outcome::Ok:
      return 0;
    case CommandResult::Outcome::Failed:
      return 1;
    case CommandResult::Outcome::Invalid:
      break;
  }
  return 2;
}

}  // namespace platform
