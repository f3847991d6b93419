// JSON lines by hand: the events are tiny and fixed in shape; names are escaped so a level
// name can never break a line.
#include "platform/analytics/analytics_service.h"

#include <cstdio>

namespace platform {

namespace {
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string timeText(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", t);
  return buf;
}
}  // namespace

AnalyticsService::~AnalyticsService() {
  if (file_) std::fclose(file_);
}

bool AnalyticsService::open(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path path = dir / "analytics.jsonl";
  file_ = std::fopen(path.c_str(), "a");
  if (!file_)
    std::fprintf(stderr, "analytics: cannot write %s; events are not kept\n", path.c_str());
  return file_ != nullptr;
}

void AnalyticsService::customEvent(const std::string& name, double time) {
  Event e;
  e.time = time;
  e.event = name;
  e.line = "{\"time\":" + timeText(time) + ",\"event\":" + quoted(name) + "}";
  write(std::move(e));
}

void AnalyticsService::levelComplete(const std::string& levelName, std::int32_t index,
                                     double time) {
  Event e;
  e.time = time;
  e.event = "level_complete";
  e.name = levelName;
  e.index = index;
  e.line = "{\"time\":" + timeText(time) +
           ",\"event\":\"level_complete\",\"name\":" + quoted(levelName) +
           ",\"index\":" + std::to_string(index) + "}";
  write(std::move(e));
}

void AnalyticsService::write(Event e) {
  if (file_) {
    std::fprintf(file_, "%s\n", e.line.c_str());
    std::fflush(file_);  // a killed run keeps what it reported
  }
  events_.push_back(std::move(e));
}

}  // namespace platform
