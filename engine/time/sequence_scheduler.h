#pragma once
// Runs the suspended timed sequences of the World's components.
#include <cstdint>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/time/clock.h"
#include "engine/time/sequence.h"

namespace engine {

class Component;

class SequenceScheduler {
 public:
  SequenceScheduler() = default;
  SequenceScheduler(const SequenceScheduler&) = delete;
  SequenceScheduler& operator=(const SequenceScheduler&) = delete;
  ~SequenceScheduler();

  // Takes a sequence whose first step has already run. Returns its id (0 when it already finished).
  std::uint64_t adopt(Component& owner, Sequence sequence, const Clock& clock);
  // Resumes every sequence whose wait is over. Sequences adopted during this call wait for the next one.
  void resume_due(const Clock& clock);
  // Ends sequences whose owner is gone or whose object is no longer active. Safe to call from inside a
  // running sequence: the coroutine frames are freed at the next resume_due, never while running.
  void stop_inactive();
  void stop(const Component& owner, std::uint64_t id);
  void stop_all(const Component& owner);
  std::size_t running() const;
  // Of those, the ones whose behaviour sits on an object that survives scene loads.
  std::size_t running_on_persistent_objects() const;
  // Frees every coroutine frame now (World teardown).
  void clear();

 private:
  struct Entry {
    std::uint64_t id;
    Ref<Component> owner;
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
