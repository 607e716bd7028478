#pragma once
// What timed sequences and delayed calls run for: every component is one. The schedulers hold their owner by
// Ref, so an owner that is destroyed reads empty at once, and ask it nothing but these three things; the
// clock's side of the engine needs no knowledge of objects or components.
#include <string_view>

#include "engine/base/ref.h"

namespace engine {

class TimedOwner : public Lifetime {
 public:
  // False while the owner's object is inactive in the hierarchy: its sequences end then.
  virtual bool runs_sequences() const = 0;
  // The owner sits on an object that survives scene loads.
  virtual bool survives_scene_loads() const = 0;
  // Calls the owner's operation by name now; false (and a log line) when it has none.
  virtual bool invoke(std::string_view operation) = 0;
};

}  // namespace engine
