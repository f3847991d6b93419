// SPDX-License-Identifier: MIT
// Timed sequences: coroutines owned by a behaviour that wait in scaled game time.
//
//   Sequence Door::open() { lift(); co_await Wait{3.0}; close(); }
//   startSequence(open(), "open");
//
// A Sequence does nothing until it is started; started, it runs at once up to its first wait.
// It is destroyed (never resumed) when its object stops being active in hierarchy or dies, so
// the body may use `this` freely after a wait.
#pragma once

#include <exception>
#include <utility>

#include "platform/engine/coroutine_compat.h"

namespace platform {

struct SequenceEntry;

class Sequence {
 public:
  struct promise_type {
    SequenceEntry* entry = nullptr;
    Sequence get_return_object() {
      return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }  // behaviours throw nothing
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Sequence() { reset(); }

  Handle release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Suspends the sequence for `seconds` of scaled game time (0: until the next frame).
struct Wait {
  double seconds = 0.0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace platform
