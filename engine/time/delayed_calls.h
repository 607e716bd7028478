#pragma once
// Delayed and repeating calls of a component's operation by name, on game time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/ref.h"
#include "engine/time/clock.h"
#include "engine/time/timed_owner.h"

namespace engine {

class DelayedCalls {
 public:
  // due: game time in clock ticks. interval < 0: call once; a repeating call is due again `interval` after it
  // was due, not after the frame it ran in, so it keeps its rate.
  void add(TimedOwner& target, std::string_view operation, std::int64_t due_ticks, double interval);
  void cancel(const TimedOwner& target, std::string_view operation);  // empty name: all of target's calls
  bool pending(const TimedOwner& target, std::string_view operation) const;
  // Calls still to run: neither cancelled nor aimed at a destroyed component.
  std::size_t pending_count() const;
  // Runs the calls that are due at clock.time; each call runs at most once per frame.
  void run_due(const Clock& clock);
  void clear() { calls_.clear(); }

 private:
  struct Call {
    Ref<TimedOwner> target;
    // Shared, so running a call every frame copies a pointer rather than the name (the call runs with its
    // own hold on the name: it may add calls, which moves the list).
    std::shared_ptr<const std::string> operation;
    std::int64_t due;       // ticks
    std::int64_t interval;  // ticks; < 0: once
    bool cancelled;
  };
  std::vector<Call> calls_;
};

}  // namespace engine
