// SPDX-License-Identifier: MIT
// The event sink for gameplay analytics: custom events by name and the standard level-complete
// event. Events are appended as JSON lines to analytics.jsonl in the data folder, one per line,
// flushed as they happen, and kept in memory for tests and scenarios.
//   {"time":12.5,"event":"Levels_complete_7"}
//   {"time":12.5,"event":"level_complete","name":"level","index":7}
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

class AnalyticsService {
 public:
  struct Event {
    double time = 0.0;  // game clock when it was sent
    std::string event;
    std::string name;  // level-complete only
    std::int32_t index = 0;
    std::string line;  // the JSON line as written
  };

  AnalyticsService() = default;
  ~AnalyticsService();
  AnalyticsService(const AnalyticsService&) = delete;
  AnalyticsService& operator=(const AnalyticsService&) = delete;

  // Appends to DIR/analytics.jsonl from now on; false (events kept in memory only) with one
  // line on stderr when the file cannot be opened, is a link, or is not a regular file.
  bool open(const std::filesystem::path& dir);

  void customEvent(const std::string& name, double time);
  void levelComplete(const std::string& levelName, std::int32_t index, double time);

  const std::vector<Event>& events() const { return events_; }

 private:
  void write(Event e);
  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  std::vector<Event> events_;
};

}  // namespace platform
