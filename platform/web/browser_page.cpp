// SPDX-License-Identifier: MIT
#include "platform/web/browser_page.h"

#include <emscripten.h>

#include <cstdlib>
#include <utility>

namespace platform::web {

namespace {

// Bridges the C++ game and the page's JavaScript in both directions. Calls out go through the
// EM_JS functions; a string coming back is a malloc'ed UTF-8 copy that taken() turns into a
// std::string and frees. Calls in arrive at stuntdrive_ask(), which runs the function that
// answerQuestions() stored in this static. Module.ask is put on the page only after that function
// is stored.
std::function<int(const std::string&)>& answerer() {
  static std::function<int(const std::string&)> answer;
  return answer;
}

// A JavaScript string handed over as malloc'ed UTF-8, taken into a std::string and freed.
std::string taken(char* s) {
  std::string out = s ? s : "";
  std::free(s);
  return out;
}

}  // namespace

// A `what` that matches no case leaves s empty, so the caller gets a heap copy to free either way.
EM_JS(char*, jsNewString, (const char* what), {
  var s = "";
  switch (UTF8ToString(what)) {
    case "query":
      s = location.search || "";
      break;
    case "storage":
      s = Module.storageProblem || "";
      break;
  }
  var n = lengthBytesUTF8(s) + 1;
  var p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
});

EM_JS(void, jsFlushStorage, (), { Module.flushStorage(); });

// The console gets the text even when the page has no "message" element.
EM_JS(void, jsShowPageMessage, (const char* text), {
  var box = document.getElementById("message");
  if (box) {
    box.textContent = UTF8ToString(text);
    box.style.display = "block";
  }
  console.error(UTF8ToString(text));
});

EM_JS(void, jsShowPageNotice, (const char* text), { Module.showNotice(UTF8ToString(text)); });

EM_JS(void, jsCountFrame, (double frames, double workMs), {
  Module.framesDrawn = frames;
  Module.frameWorkMs = workMs;
});

// Module.ask: the line copied into the game's memory for the one call.
EM_JS(void, jsOfferAsk, (), {
  Module.ask = function(line) {
    // lengthBytesUTF8 leaves out the closing NUL, so "abc" needs n = 4.
    var n = lengthBytesUTF8(line) + 1;
    var p = _malloc(n);
    stringToUTF8(line, p, n);
    try {
      return _stuntdrive_ask(p);
    } finally {
      _free(p);
    }
  };
});

EM_JS(int, jsPageWidth, (), { return window.innerWidth | 0; });
EM_JS(int, jsPageHeight, (), { return window.innerHeight | 0; });

std::string pageQuery() { return taken(jsNewString("query")); }
std::string storageProblem() { return taken(jsNewString("storage")); }
void flushStorage() { jsFlushStorage(); }
void showPageMessage(const std::string& text) { jsShowPageMessage(text.c_str()); }
void showPageNotice(const std::string& text) { jsShowPageNotice(text.c_str()); }
// The count crosses as a double, JavaScript's number type, which is exact up to 2^53.
void countFrame(std::uint64_t frames, double workMs) {
  jsCountFrame(static_cast<double>(frames), workMs);
}
void pageSize(int& width, int& height) {
  width = jsPageWidth();
  height = jsPageHeight();
}

void answerQuestions(std::function<int(const std::string&)> answer) {
  answerer() = std::move(answer);
  jsOfferAsk();
}

}  // namespace platform::web

// Called by Module.ask; 2 (a line that cannot be run) before the game has an answer.
extern "C" EMSCRIPTEN_KEEPALIVE int stuntdrive_ask(const char* line) {
  const auto& answer = platform::web::answerer();
  return answer ? answer(line ? line : "") : 2;
}
