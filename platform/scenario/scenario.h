// SPDX-License-Identifier: MIT
// Scripted runs: a scenario file drives the headless game and checks what it sees.
//
// Each line is a command (see the commands in scenario_commands.cpp and the format notes in the
// README). Commands before the first `wait` or `frames` run before the first scene loads.
// Exit codes: 0 every check held, 1 the first failed check (`FILE:LINE: expected X, found Y`),
// 2 a file that cannot be read or parsed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class GameHost;
class RecordingInput;

struct CommandArgs {
  std::vector<std::string> words;   // the words after the command's own words, quotes removed
  std::string line;                 // the whole line
  std::vector<std::size_t> starts;  // where each of `words` starts in `line`
  // Everything from word `from` to the end of the line, surrounding double quotes removed.
  std::string text(std::size_t from) const;
};

struct CommandResult {
  enum class Outcome { Ok, Failed, Invalid } outcome = Outcome::Ok;
  std::string message;
  static CommandResult ok() { return {}; }
  static CommandResult failed(const std::string& expected, const std::string& found) {
    return {Outcome::Failed, "expected " + expected + ", found " + found};
  }
  static CommandResult invalid(std::string why) { return {Outcome::Invalid, std::move(why)}; }
};

// What a scenario remembers between its lines.
struct ScenarioState {
  std::size_t logCursor = 0;  // `expect log` looks at lines logged after this one
  bool sceneStarted = false;
  // Window runs: saves the current frame as a PNG (false with the reason). Empty headless.
  std::function<bool(const std::filesystem::path&, std::string&)> screenshot;
  // `tick key`: before every later frame each of these keys is set to one more than the first
  // one's value, so they land in one commit per frame.
  std::vector<std::string> tickKeys;
  // `mark PATH`: where the object stood then, by the path as written.
  std::map<std::string, glm::vec3> marks;
  // `mark key NAME`: the key's value then.
  std::map<std::string, std::int32_t> keyMarks;
  // `mouse`: the scripted mouse, put in front of the host's input backend by its first use and
  // taken away again when this state goes.
  std::shared_ptr<RecordingInput> mouse;
};

using CommandHandler = std::function<CommandResult(GameHost&, ScenarioState&, const CommandArgs&)>;

struct CommandDef {
  std::string key;  // "wait", "expect key", ...
  std::size_t minWords = 0;
  std::size_t maxWords = 0;  // SIZE_MAX: the rest of the line is free text
  CommandHandler run;
};

class CommandTable {
 public:
  void add(CommandDef def) { defs_.push_back(std::move(def)); }
  // The longest key that the line's first words spell; `used` = how many words the key took.
  const CommandDef* match(const std::vector<std::string>& words, std::size_t& used) const;

 private:
  std::vector<CommandDef> defs_;
};

// Every command the runner knows.
const CommandTable& scenarioCommands();

class ScenarioRunner {
 public:
  // Reads and checks the file; false with `FILE:LINE: why` when it cannot be run.
  bool load(const std::filesystem::path& file, std::string& error);

  // Runs the loaded scenario. `startScene` loads the first scene (false: message, exit 2) and is
  // called before the first wait or frames. `maxFrames` (none: no limit) ends the run early,
  // with exit 0; a limit of 0 runs no frame at all.
  int run(GameHost& host, const std::function<bool(std::string&)>& startScene,
          std::optional<std::uint64_t> maxFrames = std::nullopt);

  // Window runs (--window): called after every frame the scenario runs (draw, present; false
  // once the window is closed), and what `screenshot FILE` saves the frame with. Without the
  // latter a scenario that takes a screenshot exits 2 before it starts: it needs a window.
  std::function<bool()> afterFrame;
  std::function<bool(const std::filesystem::path&, std::string&)> screenshot;

  // One line that only looks (`print ...`, `expect ...`, `screenshot FILE`), run at once on a
  // game that runs its own frames from its player's devices: the browser's page, whose tests ask
  // between two frames what the game shows. 0 held (a print has printed its line), 1 failed, 2 a
  // line that cannot be run there; `message` then says why, in the words a scenario run uses.
  static int ask(GameHost& host, ScenarioState& state, const std::string& line,
                 std::string& message);

 private:
  struct Line {
    int number = 0;
    const CommandDef* def = nullptr;
    CommandArgs args;
    double amount = 0;  // `wait` seconds or `frames` count, checked when the file is read
  };
  // One line's command and words; false with why it is not a command the table knows.
  static bool parse(const std::string& line, Line& out, std::string& why);

  std::string file_;
  std::vector<Line> lines_;
};

}  // namespace platform
