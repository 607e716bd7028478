#pragma once
// Timed sequences as C++20 coroutines. A function returning Sequence runs its first step at once (up to the
// first co_await); the World resumes it between frames once its wait is over:
//   co_await next_frame();        the next frame
//   co_await seconds(t);          t seconds of game time (scaled; stands still while the time scale is 0)
//   co_await real_seconds(t);     t seconds of real time (unaffected by the time scale)
// A sequence never resumes in the frame in which it suspended, so even seconds(0) waits one frame. A wait ends
// on the first frame whose clock time is at or after it is due (time is counted in exact ticks, see Clock). A
// wait that follows another of the same clock counts from when that one was due, so what the frame overshot
// is given back and a chain of short waits keeps its rate; an overshoot as long as the new wait is not.
#if __has_include(<coroutine>)
#include <coroutine>
#else
// The browser toolchain's C++ library (emscripten 3.1) has them under std::experimental only.
#include <experimental/coroutine>
#endif
#include <exception>
#include <utility>

namespace engine {

#if __has_include(<coroutine>)
namespace coro = std;
#else
namespace coro = std::experimental;
#endif

enum class WaitKind { NextFrame, GameSeconds, RealSeconds };

struct WaitRequest {
  WaitKind kind = WaitKind::NextFrame;
  double seconds = 0.0;
};

class Sequence {
 public:
  struct promise_type {
    WaitRequest wait;
    Sequence get_return_object() {
      return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_never initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    // Sequences run inside the frame loop, which exceptions must not cross.
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle handle) : handle_(handle) {}
  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }

  bool done() const { return !handle_ || handle_.done(); }
  // Hands the coroutine to the scheduler.
  Handle release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

struct WaitAwaiter {
  WaitRequest request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle handle) const noexcept { handle.promise().wait = request; }
  void await_resume() const noexcept {}
};

inline WaitAwaiter next_frame() { return {{WaitKind::NextFrame, 0.0}}; }
inline WaitAwaiter seconds(double game_seconds) { return {{WaitKind::GameSeconds, game_seconds}}; }
inline WaitAwaiter real_seconds(double real_secs) { return {{WaitKind::RealSeconds, real_secs}}; }

}  // namespace engine
