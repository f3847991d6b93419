// Persistent progress: text key -> 32-bit integer, kept in an SQLite file.
//
// Reads come from an in-memory cache and never touch the disk. Writes go to the cache at once
// (visible to every later read) and are queued; commitFrame() writes the queued values of one
// frame in a single transaction, so a purchase's price and its car land together or not at all.
// A file that cannot be read is moved aside and the store starts empty; nothing here throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

class SaveStore {
 public:
  // Messages for the player's terminal (a moved-aside file, a failed commit).
  using Reporter = std::function<void(const std::string&)>;

  SaveStore();
  ~SaveStore();
  SaveStore(const SaveStore&) = delete;
  SaveStore& operator=(const SaveStore&) = delete;

  // Opens or creates DIR/save.db (DIR is created if missing) and loads every row into the cache.
  // A corrupt or unreadable file is renamed to save.db.corrupt-<time> and a fresh one is made.
  // Returns false only when no database can be used at all (e.g. the folder cannot be created);
  // the store then keeps working in memory and reports why.
  bool open(const std::filesystem::path& dir, Reporter report = {});

  // A store with no file behind it (tests, benchmarks).
  void openInMemory();

  std::int32_t get(std::string_view key) const;  // missing key -> 0
  // Setting a key to the value it already holds queues nothing, so code that writes the same
  // value every frame costs no disk work.
  void set(std::string_view key, std::int32_t value);

  // Commits the writes queued since the last commit in one transaction. Cheap when nothing
  // changed. A failed commit keeps the writes queued for the next frame and reports once.
  void commitFrame();

  bool hasPendingWrites() const { return !pending_.empty(); }
  const std::filesystem::path& file() const { return file_; }

 private:
  struct Db;
  // Transparent so get(string_view) finds a key without building a std::string.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept {
      return std::hash<std::string_view>{}(key);
    }
  };
  using Values = std::unordered_map<std::string, std::int32_t, KeyHash, std::equal_to<>>;

  void say(const std::string& message) const;
  void closeDb();

  Values cache_;
  Values pending_;
  std::unique_ptr<Db> db_;
  std::filesystem::path file_;
  Reporter report_;
  bool commitFailureReported_ = false;
};

// $XDG_DATA_HOME/stuntdrive, else $HOME/.local/share/stuntdrive, else ./stuntdrive-data.
std::filesystem::path defaultDataDir();

}  // namespace platform
