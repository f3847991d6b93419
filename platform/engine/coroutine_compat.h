// SPDX-License-Identifier: MIT
// The coroutine types the timed sequences use, from <coroutine> where the standard library has
// it, else from the Coroutines TS header that older libc++ releases (such as the one the
// WebAssembly toolchain ships) still carry. The two are the same design under other names.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace platform::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace platform::coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace platform::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace platform::coro
#else
#error "timed sequences need <coroutine> or <experimental/coroutine>"
#endif
