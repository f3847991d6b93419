// SPDX-License-Identifier: MIT
// A recursive-descent reader of the placed kinds' formulas.
#include "platform/scene/level_formula.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// Thrown from whatever depth the reading has reached and caught only in evaluateFormula, so no
// reading method has to pass a failure back by hand.
struct Stop {
  std::string why;
};

// One method per level of precedence, loosest first: choice, either, both, compare, sum, product,
// unary, primary. Each hands down to the next tighter one and works out the value as it reads,
// with no tree kept. So "hw + 1.5 * 2" with hw at 5 gives 8: sum reads 5, then product returns 3
// whole.
class Reader {
 public:
  Reader(std::string_view text, const FormulaValues& values) : s_(text), values_(values) {}

  double all() {
    const double v = choice();
    space();
    // Text left over is an error. This is also how "1 < 2 < 3" is turned away, since compare takes
    // a single operator.
    if (i_ != s_.size()) fail("unexpected \"" + std::string(s_.substr(i_)) + "\"");
    return v;
  }

 private:
  [[noreturn]] void fail(const std::string& why) const { throw Stop{why}; }
  void space() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  bool take(std::string_view op) {
    space();
    if (s_.substr(i_, op.size()) != op) return false;
    i_ += op.size();
    return true;
  }

  double choice() {
    const double c = either();
    if (!take("?")) return c;
    const double a = choice();
    if (!take(":")) fail("\"?\" without \":\"");
    // Both branches are read and worked out whichever is chosen, because reading is the
    // evaluation. A division by zero in the branch not taken still stops the formula.
    const double b = choice();
    return c != 0.0 ? a : b;
  }
  double either() {
    double v = both();
    while (take("||")) {
      // The right side must be read even when v already settles the answer, or its text would be
      // left in the way of what follows.
      const double w = both();
      v = (v != 0.0 || w != 0.0) ? 1.0 : 0.0;
    }
    return v;
  }
  double both() {
    double v = compare();
    while (take("&&")) {
      const double w = compare();
      v = (v != 0.0 && w != 0.0) ? 1.0 : 0.0;
    }
    return v;
  }
  double compare() {
    const double a = sum();
    // Two-character operators first, so "<=" is not read as "<" and "=".
    if (take("<=")) return a <= sum() ? 1.0 : 0.0;
    if (take(">=")) return a >= sum() ? 1.0 : 0.0;
    if (take("==")) return a == sum() ? 1.0 : 0.0;
    if (take("!=")) return a != sum() ? 1.0 : 0.0;
    if (take("<")) return a < sum() ? 1.0 : 0.0;
    if (take(">")) return a > sum() ? 1.0 : 0.0;
    return a;
  }
  double sum() {
    double v = product();
    while (true) {
      if (take("+"))
        v += product();
      else if (take("-"))
        v -= product();
      else
        return v;
    }
  }
  double product() {
    double v = unary();
    while (true) {
      if (take("*")) {
        v *= unary();
      } else if (take("/")) {
        const double d = unary();
        if (d == 0.0) fail("division by zero");
        v /= d;
      } else {
        return v;
      }
    }
  }
  double unary() {
    if (take("-")) return -unary();
    if (take("!")) return unary() == 0.0 ? 1.0 : 0.0;
    return primary();
  }
  double primary() {
    space();
    if (take("(")) {
      const double v = choice();
      if (!take(")")) fail("missing \")\"");
      return v;
    }
    if (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.')) {
      // strtod needs a terminated string, which a string_view does not promise, so the rest of the
      // text is copied.
      const std::string rest(s_.substr(i_));
      char* end = nullptr;
      const double v = std::strtod(rest.c_str(), &end);
      if (end == rest.c_str()) fail("a number expected");
      i_ += static_cast<std::size_t>(end - rest.c_str());
      return v;
    }
    const std::size_t start = i_;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_'))
      ++i_;
    const std::string_view name = s_.substr(start, i_ - start);
    if (name.empty())
      fail(i_ < s_.size() ? "unexpected \"" + std::string(s_.substr(i_)) + "\""
                          : std::string("a value expected at the end"));
    // A name followed by "(" is a call, so a value named "min" and the function min do not clash.
    if (take("(")) {
      std::vector<double> args{choice()};
      while (take(",")) args.push_back(choice());
      if (!take(")")) fail("missing \")\"");
      if (name == "abs" && args.size() == 1) return std::abs(args[0]);
      if (name == "min" && args.size() == 2) return std::min(args[0], args[1]);
      if (name == "max" && args.size() == 2) return std::max(args[0], args[1]);
      fail("unknown function " + std::string(name) + " of " + std::to_string(args.size()) +
           " values");
    }
    const auto it = values_.find(name);
    if (it == values_.end()) fail("unknown value \"" + std::string(name) + "\"");
    return it->second;
  }

  std::string_view s_;
  const FormulaValues& values_;
  std::size_t i_ = 0;
};

}  // namespace

bool evaluateFormula(std::string_view text, const FormulaValues& values, double& out,
                     std::string& why) {
  try {
    out = Reader(text, values).all();
    // Division by zero is stopped earlier, but an overflow such as 1e200 * 1e200 arrives here as
    // infinity. `out` is already written by then, so it means something only when true is
    // returned.
    if (!std::isfinite(out)) {
      why = "\"" + std::string(text) + "\" is not a finite number";
      return false;
    }
    return true;
  } catch (const Stop& s) {
    why = "\"" + std::string(text) + "\": " + s.why;
    return false;
  }
}

}  // namespace platform
