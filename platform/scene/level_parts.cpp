// SPDX-License-Identifier: MIT
// Working out a placed kind's parts and carrying them into the level root's frame.
#include "platform/scene/level_parts.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/transform.h"

namespace platform {

using json = nlohmann::json;

namespace {

struct Stop {
  std::string why;
};

// Handles one part at a time: resolve fills in the formulas and texts, then place carries the
// pose. The order matters, since a position may be written with formulas such as "=hw + 1" and
// place accepts only numbers.
class Worker {
 public:
  Worker(const PlaceValues& v, const PlaceFrame* f) : values_(v), frame_(f) {}

  // False: the value is left out (an object or a component whose "when" does not hold).
  bool resolve(json& j) const {
    if (j.is_string()) {
      // Most texts are plain (a colour, a clip's name): left as they are, uncopied.
      const std::string& s = j.get_ref<const std::string&>();
      if ((s.empty() || s[0] != '=') && s.find("${") == std::string::npos) return true;
      j = text(s);
      return true;
    }
    if (j.is_array()) {
      // The list is rebuilt because its length can change: an entry whose "when" fails is dropped,
      // and a "$point" object turns into three numbers.
      json kept = json::array();
      for (json& e : j) {
        if (e.is_object() && e.contains("$point")) {
          const glm::vec3 p = point(e["$point"]);
          kept.push_back(p.x), kept.push_back(p.y), kept.push_back(p.z);
          continue;
        }
        if (resolve(e)) kept.push_back(std::move(e));
      }
      j = std::move(kept);
      return true;
    }
    if (j.is_object()) {
      // Tested before the other fields, so a formula that could not be worked out does no harm in
      // a part that is left out. It is erased so that it does not end up in the scene object.
      if (j.contains("when")) {
        if (!j["when"].is_string()) fail("\"when\" must be a formula");
        const bool holds = number(j["when"].get<std::string>()) != 0.0;
        j.erase("when");
        if (!holds) return false;
      }
      for (auto it = j.begin(); it != j.end(); ++it) resolve(it.value());
    }
    return true;
  }

  void place(json& part) const {
    // Only the top-level parts of a prefab come here. Their children keep the poses they are
    // written with, relative to the parent.
    if (!frame_) return;
    glm::vec3 local(0.0f);
    if (part.contains("position")) local = vec(part["position"], "position");
    const glm::vec3 p = frame_->point(local);
    part["position"] = {p.x, p.y, p.z};
    glm::quat turn = glm::quat_cast(glm::mat3(frame_->right, frame_->up, frame_->forward));
    // The part's own turn is applied first and the frame's after it, so a written rotation is
    // relative to the road.
    if (part.contains("rotation")) turn = turn * eulerToQuat(vec(part["rotation"], "rotation"));
    const glm::vec3 e = quatToEuler(turn);
    part["rotation"] = {e.x, e.y, e.z};
  }

  [[noreturn]] static void fail(const std::string& why) { throw Stop{why}; }

 private:
  json text(const std::string& s) const {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s.compare(i, 2, "${") != 0) {
        out += s[i];
        continue;
      }
      const std::size_t end = s.find('}', i);
      if (end == std::string::npos) fail("\"" + s + "\": \"${\" without \"}\"");
      const std::string name = s.substr(i + 2, end - i - 2);
      const auto it = values_.texts.find(name);
      if (it == values_.texts.end()) fail("\"" + s + "\": unknown text \"" + name + "\"");
      out += it->second;
      // Jumps past the "}", so a text that was put in is not itself searched for "${".
      i = end;
    }
    // Checked after the names are filled in, so a text can supply part of a formula. With hw at 5,
    // "=hw + 1.5" becomes the number 6.5 rather than text.
    if (!out.empty() && out[0] == '=') return number(out.substr(1));
    return out;
  }
  double number(const std::string& formula) const {
    double v = 0.0;
    std::string why;
    if (!evaluateFormula(formula, values_.numbers, v, why)) fail(why);
    return v;
  }
  glm::vec3 vec(const json& j, const char* what) const {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() ||
        !j[2].is_number())
      fail(std::string("\"") + what + "\" must be three numbers");
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
  }
  // `j` is a copy, so coordinates written as formulas can be worked out here.
  glm::vec3 point(json j) const {
    if (!frame_) fail("\"$point\" in a part that is not placed");
    resolve(j);
    return frame_->point(vec(j, "$point"));
  }

  const PlaceValues& values_;
  const PlaceFrame* frame_;
};

}  // namespace

bool placeParts(const json& prefab, const PlaceValues& values, const PlaceFrame* frame, json& out,
                std::string& why) {
  try {
    const Worker w(values, frame);
    const json list = prefab.is_array() ? prefab : json::array({prefab});
    for (json part : list) {
      if (!part.is_object()) Worker::fail("a prefab's parts are objects");
      if (!w.resolve(part)) continue;
      w.place(part);
      // Parts appended before a failure stay in `out`, so it should not be used after false.
      out.push_back(std::move(part));
    }
    return true;
  } catch (const Stop& s) {
    why = s.why;
    return false;
  }
}

}  // namespace platform
