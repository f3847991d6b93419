// SPDX-License-Identifier: MIT
#include "app/url_options.h"

#include <utility>

namespace {

// The flags a page address may set: its name in the query, the flag, and whether the flag
// takes the value (`autoplay=1` is the bare flag; `autoplay=0` leaves it off).
struct UrlFlag {
  std::string_view name;
  const char* flag;
  bool takesValue;
};
constexpr UrlFlag kUrlFlags[] = {
    {"level", "--level", true},
    {"car", "--car", true},
    {"seed", "--seed", true},
    {"autoplay", "--autoplay", false},
};

}  // namespace

// Grows a list of accepted flags pair by pair, trying each candidate together with those before it
// on a throwaway Options. Only the final list is parsed into out, so a refused pair leaves nothing
// half-written there.
void readUrlOptions(std::string_view query, Options& out, std::vector<std::string>& ignored) {
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  std::vector<std::string> taken;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // The last pair has no '&' after it, so the query becomes empty and the loop ends.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    const std::string_view name = pair.substr(0, eq);
    // Without '=' the value is empty: a bare "autoplay" switches it on, while a bare "level" is
    // refused by the number check.
    const std::string value(eq == std::string_view::npos ? std::string_view()
                                                         : pair.substr(eq + 1));
    const UrlFlag* known = nullptr;
    for (const UrlFlag& f : kUrlFlags)
      if (f.name == name) known = &f;
    if (!known) {
      ignored.push_back("ignored ?" + std::string(pair) +
                        ": the page knows level, car, seed and autoplay");
      continue;
    }
    std::vector<std::string> more = taken;
    if (!known->takesValue) {
      if (value == "0") continue;
      if (value != "1" && !value.empty()) {
        ignored.push_back("ignored ?" + std::string(pair) + ": " + std::string(name) +
                          " is 1 or 0");
        continue;
      }
      more.emplace_back(known->flag);
    } else {
      more.emplace_back(known->flag);
      more.push_back(value);
    }
    Options check;
    std::string why;
    if (!parseOptions(more, check, why)) {
      ignored.push_back("ignored ?" + std::string(pair) + ": " + why);
      continue;
    }
    // Accepted pairs keep their order, so in "level=2&level=5" the 5 wins.
    taken = std::move(more);
  }
  std::string why;
  parseOptions(taken, out, why);  // every pair in it passed already
}
