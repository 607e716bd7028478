#pragma once
// Runs the suspended timed sequences of the World's components (their owners).
#include <cstdint>
#include <vector>

#include "engine/base/ref.h"
#include "engine/time/clock.h"
#include "engine/time/sequence.h"
#include "engine/time/timed_owner.h"

namespace engine {

class SequenceScheduler {
 public:
  SequenceScheduler() = default;
  SequenceScheduler(const SequenceScheduler&) = delete;
  SequenceScheduler& operator=(const SequenceScheduler&) = delete;
  ~SequenceScheduler();

  // Takes a sequence whose first step has already run. Returns its id (0 when it already finished).
  std::uint64_t adopt(TimedOwner& owner, Sequence sequence, const Clock& clock);
  // Resumes every sequence whose wait is over. Sequences adopted during this call wait for the next one.
  void resume_due(const Clock& clock);
  // Ends sequences whose owner is gone or whose object is no longer active. Safe to call from inside a
  // running sequence: the coroutine frames are freed at the next resume_due, never while running.
  void stop_inactive();
  void stop(const TimedOwner& owner, std::uint64_t id);
  void stop_all(const TimedOwner& owner);
  std::size_t running() const;
  // Of those, the ones whose behaviour sits on an object that survives scene loads.
  std::size_t running_on_persistent_objects() const;
  // Frees every coroutine frame now (World teardown).
  void clear();

 private:
  struct Entry {
    std::uint64_t id;
    Ref<TimedOwner> owner;
    Sequence::Handle handle;
    WaitRequest wait;
    std::int64_t wake_at;  // in ticks of the wait's clock (game or real)
    std::uint64_t suspended_frame;
    bool stopped;
  };
  // `ended`: the timed wait the sequence has just come out of, if any; a wait of the same clock that follows
  // counts from where that one was due, not from this frame, so a chain of short waits keeps its rate.
  void schedule(Entry& entry, const Clock& clock, const WaitRequest* ended = nullptr, std::int64_t ended_at = 0);
  void collect();

  std::vector<Entry> entries_;
  std::uint64_t next_id_ = 1;
  bool resuming_ = false;
};

}  // namespace engine
