#include "engine/time/sequence_scheduler.h"

#include <algorithm>

namespace engine {

SequenceScheduler::~SequenceScheduler() { clear(); }

void SequenceScheduler::clear() {
  for (auto& e : entries_)
    if (e.handle) e.handle.destroy();
  entries_.clear();
}

void SequenceScheduler::schedule(Entry& entry, const Clock& clock, const WaitRequest* ended, std::int64_t ended_at) {
  entry.wait = entry.handle.promise().wait;
  entry.suspended_frame = clock.frame;
  if (entry.wait.kind == WaitKind::NextFrame) {
    entry.wake_at = 0;
    return;
  }
  const std::int64_t now = entry.wait.kind == WaitKind::GameSeconds ? clock.ticks : clock.real_ticks;
  const std::int64_t length = Clock::to_ticks(entry.wait.seconds);
  std::int64_t from = now;
  // The frame overshot the last wait by now - ended_at; the next wait gives that back. An overshoot as long as
  // the new wait (a hitch, a wait shorter than a frame) is not made up, or the sequence would run every frame
  // until it had caught up.
  if (ended && ended->kind == entry.wait.kind && now - ended_at < length) from = ended_at;
  entry.wake_at = from + length;
}

std::uint64_t SequenceScheduler::adopt(TimedOwner& owner, Sequence sequence, const Clock& clock) {
  if (sequence.done()) return 0;
  Entry entry{next_id_++, Ref<TimedOwner>(&owner), sequence.release(), {}, 0, 0, false};
  schedule(entry, clock);
  // A sequence started by an inactive component would never be resumed.
  if (!owner.runs_sequences()) entry.stopped = true;
  entries_.push_back(entry);
  return entry.id;
}

void SequenceScheduler::resume_due(const Clock& clock) {
  resuming_ = true;
  collect();
  std::size_t count = entries_.size();  // sequences adopted while resuming wait for the next frame
  for (std::size_t i = 0; i < count; ++i) {
    Entry& e = entries_[i];
    if (e.stopped || e.suspended_frame >= clock.frame) continue;
    TimedOwner* owner = e.owner.get();
    if (!owner || !owner->runs_sequences()) {
      e.stopped = true;
      continue;
    }
    bool due = false;
    switch (e.wait.kind) {
      case WaitKind::NextFrame: due = true; break;
      case WaitKind::GameSeconds: due = clock.ticks >= e.wake_at; break;
      case WaitKind::RealSeconds: due = clock.real_ticks >= e.wake_at; break;
    }
    if (!due) continue;
    Sequence::Handle h = e.handle;
    const WaitRequest ended = e.wait;
    const std::int64_t ended_at = e.wake_at;
    h.resume();
    // entries_ may have grown (and moved) while the sequence ran.
    Entry& after = entries_[i];
    if (h.done())
      after.stopped = true;
    else
      schedule(after, clock, &ended, ended_at);
  }
  resuming_ = false;
  collect();
}

void SequenceScheduler::collect() {
  if (resuming_) return;
  for (auto& e : entries_)
    if (e.stopped && e.handle) {
      e.handle.destroy();
      e.handle = {};
    }
  std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

void SequenceScheduler::stop_inactive() {
  for (auto& e : entries_) {
    TimedOwner* owner = e.owner.get();
    if (!owner || !owner->runs_sequences()) e.stopped = true;
  }
}

void SequenceScheduler::stop(const TimedOwner& owner, std::uint64_t id) {
  for (auto& e : entries_)
    if (e.id == id && e.owner.get() == &owner) e.stopped = true;
}

void SequenceScheduler::stop_all(const TimedOwner& owner) {
  for (auto& e : entries_)
    if (e.owner.get() == &owner) e.stopped = true;
}

std::size_t SequenceScheduler::running() const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                [](const Entry& e) { return !e.stopped; }));
}

std::size_t SequenceScheduler::running_on_persistent_objects() const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) {
    const TimedOwner* owner = e.owner.get();
    return !e.stopped && owner && owner->survives_scene_loads();
  }));
}

}  // namespace engine
