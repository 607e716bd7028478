/*
 * Lets a test check which hooks the engine calls and in what order. Each Recorder appends
 * "label.hook" lines to one journal shared by the whole process, so calls on different objects
 * form a single sequence. The journal outlives any one test and has to be cleared between tests,
 * and a label has to be set before the Recorder it is meant for is constructed.
 */
#pragma once
// A component that writes every hook it receives into a shared journal, for lifecycle tests.
#include <string>
#include <utility>
#include <vector>

#include "engine/behaviour/registry.h"
#include "engine/scene/component.h"
#include "engine/scene/world.h"

namespace test {

struct Journal {
  std::vector<std::string> lines;
  void add(const std::string& who, const std::string& what) { lines.push_back(who + "." + what); }
  void clear() { lines.clear(); }
  int count(const std::string& line) const {
    int n = 0;
    for (auto& l : lines) n += l == line;
    return n;
  }
};

inline Journal& journal() {
  static Journal j;
  return j;
}

class Recorder : public engine::Component {
  MALLCART_COMPONENT(Recorder)
 public:
  // Label for the next Recorder constructed, so its very first hooks carry it.
  static inline std::string next_label;
  // The exchange empties next_label, so a label serves one Recorder and the next one built without
  // a label gets "r".
  Recorder() : label(next_label.empty() ? "r" : std::exchange(next_label, {})) {}
  std::string label;
  int pings = 0;
  bool record_steps = true;
  void on_create() override { journal().add(label, "create"); }
  void on_enable() override { journal().add(label, "enable"); }
  void on_disable() override { journal().add(label, "disable"); }
  void on_first_frame() override { journal().add(label, "first_frame"); }
  void on_physics_step() override {
    if (record_steps) journal().add(label, "physics");
  }
  void on_frame() override { journal().add(label, "frame"); }
  void on_after_frame() override { journal().add(label, "after_frame"); }
  void on_destroy() override { journal().add(label, "destroy"); }
  void Ping() {
    ++pings;
    journal().add(label, "Ping");
  }
};

inline void register_test_components() {
  auto& r = engine::ComponentRegistry::global();
  // Makes repeated calls harmless, so every test's set-up can call this.
  if (r.find("Recorder")) return;
  r.add<Recorder>("Recorder")
      .field("label", &Recorder::label)
      .field("pings", &Recorder::pings)
      .field("record_steps", &Recorder::record_steps)
      .op("Ping", &Recorder::Ping);
}

}  // namespace test
