// SPDX-License-Identifier: MIT
// What the browser build asks of its page: the address's query, the lasting storage behind the
// save folder, and a place for a message the player must read instead of a blank canvas.
// Everything JavaScript stays behind this header (storage.js mounts the storage before main).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform::web {

// The folder the page keeps across reloads (IndexedDB behind it).
inline constexpr const char* kLastingFolder = "/save";

// The address's query, with its '?' ("" for none).
std::string pageQuery();
// Why the lasting storage could not be read at start (private mode, storage turned off): empty
// when it is there. Without it the game plays on in memory.
std::string storageProblem();
// Copies the folder to lasting storage. Returns at once; a copy asked for while one runs is
// made when it ends, so the last commit always reaches the storage.
void flushStorage();
// Puts `text` over the canvas, in plain words, for a fault the game cannot run with.
void showPageMessage(const std::string& text);
// Puts `text` at the top of the page for a few seconds, over the game that goes on.
void showPageNotice(const std::string& text);
// Frames drawn so far and the milliseconds the game spent making them (the browser's
// compositing and the GPU's drawing come on top), for the page and its tests to read
// (Module.framesDrawn, Module.frameWorkMs).
void countFrame(std::uint64_t frames, double workMs);
// The page's size in CSS pixels, what the canvas fills.
void pageSize(int& width, int& height);
// What the page's script may ask the game between two frames: `Module.ask(line)` hands the
// line to `answer` and returns its number. Its tests read the game through it, as a scenario
// run reads it on the desktop.
void answerQuestions(std::function<int(const std::string&)> answer);

}  // namespace platform::web
