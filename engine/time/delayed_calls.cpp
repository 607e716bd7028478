/*
 * Keeps a flat list of named calls and runs those whose due tick the game clock has reached.
 * Cancelling only marks an entry; run_due erases marked entries and those whose target is gone
 * once its loop has ended. Indices therefore stay valid when an invoked operation adds or cancels
 * calls.
 */
#include "engine/time/delayed_calls.h"

#include <algorithm>

namespace engine {

void DelayedCalls::add(TimedOwner& target, std::string_view operation, std::int64_t due_ticks, double interval) {
  // The sign is tested first because to_ticks reads negative spans as 0. A zero interval becomes
  // one tick, so a repeating call still moves forward.
  const std::int64_t every = interval < 0 ? -1 : std::max<std::int64_t>(Clock::to_ticks(interval), 1);
  calls_.push_back(
      {Ref<TimedOwner>(&target), std::make_shared<const std::string>(operation), due_ticks, every, false});
}

void DelayedCalls::cancel(const TimedOwner& target, std::string_view operation) {
  for (auto& c : calls_)
    if (c.target.get() == &target && (operation.empty() || *c.operation == operation)) c.cancelled = true;
}

bool DelayedCalls::pending(const TimedOwner& target, std::string_view operation) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
    return !c.cancelled && c.target.get() == &target && (operation.empty() || *c.operation == operation);
  });
}

std::size_t DelayedCalls::pending_count() const {
  return static_cast<std::size_t>(
      std::count_if(calls_.begin(), calls_.end(), [](const Call& c) { return !c.cancelled && c.target; }));
}

void DelayedCalls::run_due(const Clock& clock) {
  std::size_t count = calls_.size();  // calls added by a call run from the next frame on
  for (std::size_t i = 0; i < count; ++i) {
    if (calls_[i].cancelled || clock.ticks < calls_[i].due) continue;
    TimedOwner* target = calls_[i].target.get();
    if (!target) {
      calls_[i].cancelled = true;
      continue;
    }
    const std::shared_ptr<const std::string> operation = calls_[i].operation;
    // Updated before invoke, so a one-shot call no longer counts as pending while it runs. A
    // repeat due at 100 with interval 30, run at tick 145, is next due at 130 and runs again next
    // frame.
    if (calls_[i].interval < 0)
      calls_[i].cancelled = true;
    else
      calls_[i].due += calls_[i].interval;
    target->invoke(*operation);
  }
  std::erase_if(calls_, [](const Call& c) { return c.cancelled || !c.target; });
}

}  // namespace engine
