/*
 * Plays a JSON array of input steps into the engine's input as a run goes on. The whole array is
 * checked on loading, and the first problem is returned with its file and step index, so the
 * playing code reads operands without testing their types again. Steps run strictly in order from
 * a saved position, and one that is not yet due holds back those after it. The last step's finish
 * time, a wait in progress and a pending drive release carry over between calls.
 */
#include "app/input_script.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/scene/json_file.h"
#include "engine/scene/world.h"

namespace app {

namespace {
// A new action needs an entry here, an operand check in check_action and a branch in apply;
// without the branch its step would count as done and do nothing.
const char* const kActions[] = {"press",      "key_down", "key_up",      "back", "axis",      "pointer_down",
                                "pointer_up", "drive",    "wait_active", "end",  "screenshot"};

// A screenshot step names a PNG beside the script: a plain file name, so a script cannot write elsewhere.
bool plain_png_name(const std::string& name) {
  // The length test comes first, since size() - 4 would wrap round on a shorter name. ".png" alone
  // is refused; "a.png" has the shortest length that passes.
  if (name.size() < 5 || name.size() > 100 || name.compare(name.size() - 4, 4, ".png") != 0 || name[0] == '.')
    return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
  });
}

std::string check_action(const nlohmann::json& step) {
  int actions = 0;
  for (auto& [key, value] : step.items()) {
    if (key == "frame" || key == "time" || key == "after" || key == "comment" || key == "timeout") continue;
    if (std::find(std::begin(kActions), std::end(kActions), key) == std::end(kActions))
      return "unknown key \"" + key + "\"";
    ++actions;
    if ((key == "press") && !value.is_string()) return "\"press\" expects an object path";
    // apply dereferences key_from_name's result without a test, so an unknown name has to be
    // refused here.
    if ((key == "key_down" || key == "key_up") && (!value.is_string() || !engine::key_from_name(value.get<std::string>())))
      return "\"" + key + "\" expects a key name (Up, Down, Left, Right, W, A, S, D, Space, Escape, P, Enter...)";
    if (key == "axis") {
      if (!value.is_object()) return "\"axis\" expects {\"Name\": value}";
      for (auto& [name, v] : value.items())
        if (!v.is_number()) return "\"axis\" expects a number for \"" + name + "\"";
    }
    if (key == "back" && value != true) return "\"back\" expects true";
    if (key == "end" && value != true) return "\"end\" expects true";
    if (key == "screenshot" && !(value.is_string() && plain_png_name(value.get<std::string>())))
      return "\"screenshot\" expects a file name ending in .png (letters, digits, '_', '-', '.'), written "
             "beside "
             "the script";
    if (key == "wait_active" && !value.is_string()) return "\"wait_active\" expects an object path";
    if (key == "drive") {
      if (!value.is_object()) return "\"drive\" expects {\"throttle\": t, \"steer\": s, \"seconds\": d}";
      for (auto& [k, v] : value.items())
        if ((k != "throttle" && k != "steer" && k != "seconds") || !v.is_number())
          return "\"drive\" takes numbers throttle, steer and seconds";
    }
    if ((key == "pointer_down" || key == "pointer_up") &&
        (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()))
      return "\"" + key + "\" expects [x, y]";
  }
  // Zero is refused as well as two: {"after": 1} alone is no step, so a delay goes on the action
  // it holds back.
  if (actions != 1) return "each step takes exactly one action";
  return {};
}
}  // namespace

engine::Result<InputScript> InputScript::load(const std::string& path) {
  // A FIFO, a device or a huge file given as the script is refused before anything is read from it.
  auto doc = engine::read_json_file(path);
  if (!doc) return doc.errors();
  return parse(*doc, path);
}

engine::Result<InputScript> InputScript::parse(const nlohmann::json& doc, const std::string& file) {
  if (!doc.is_array()) return engine::Error{file, "/", "expected an array of steps"};
  InputScript script;
  script.dir_ = std::filesystem::path(file).parent_path().string();
  for (std::size_t i = 0; i < doc.size(); ++i) {
    const auto& s = doc[i];
    const std::string pointer = "/" + std::to_string(i);
    std::string where = file + ": " + pointer;
    if (!s.is_object()) return engine::Error{file, pointer, "expected a step object"};
    Step step;
    step.where = where;
    if (s.contains("frame")) {
      // The parser stores whole numbers without a sign as unsigned, so -1 and 2.0 are refused
      // here.
      if (!s["frame"].is_number_unsigned())
        return engine::Error{file, pointer + "/frame", "expected a frame number"};
      step.frame = s["frame"].get<std::uint64_t>();
    }
    if (s.contains("time")) {
      if (!s["time"].is_number() || s["time"].get<double>() < 0)
        return engine::Error{file, pointer + "/time", "expected seconds >= 0"};
      step.time = s["time"].get<double>();
    }
    if (s.contains("after")) {
      if (!s["after"].is_number() || s["after"].get<double>() < 0)
        return engine::Error{file, pointer + "/after", "expected seconds >= 0"};
      step.after = s["after"].get<double>();
    }
    if (s.contains("timeout") && (!s["timeout"].is_number() || s["timeout"].get<double>() <= 0))
      return engine::Error{file, pointer + "/timeout", "expected seconds > 0"};
    // apply looks at frame, then time, then after, and would silently pass over a second one.
    if (int(step.frame.has_value()) + int(step.time.has_value()) + int(step.after.has_value()) > 1)
      return engine::Error{file, pointer, "give at most one of \"frame\", \"time\" and \"after\""};
    if (std::string e = check_action(s); !e.empty()) return engine::Error{file, pointer, e};
    step.action = s;
    script.steps_.push_back(std::move(step));
  }
  return script;
}

void InputScript::apply(engine::World& world, std::uint64_t frame, double real_time,
                        const std::function<bool(engine::World&, const std::string&)>& press_button) {
  engine::Input& input = world.input();
  // Released before the steps run, so a drive or axis step due in this same call is not zeroed
  // straight after being set. The small margin covers times summed from frame lengths, which can
  // fall a hair short.
  if (drive_release_ && real_time + 1e-9 >= *drive_release_) {
    input.set_axis("throttle", 0.0f);
    input.set_axis("steer", 0.0f);
    drive_release_.reset();
  }
  while (next_ < steps_.size()) {
    Step& step = steps_[next_];
    // A frame or time already past is due at once. With "after": 0.5 and the previous step done at
    // 2.0, the step is due from 2.5 on.
    bool due = step.frame ? *step.frame <= frame
               : step.time ? *step.time <= real_time + 1e-9
               : step.after ? previous_done_ + *step.after <= real_time + 1e-9
                            : true;
    if (!due) return;
    const auto& a = step.action;
    if (a.contains("wait_active")) {
      std::string path = a["wait_active"].get<std::string>();
      engine::SceneObject* object = world.find(path);
      if (!(object && object->active_in_tree())) {
        // Negative means no wait is running. The timeout counts from the first call that found the
        // object missing or inactive: begun at 3.0 with the default 120, it gives up at 123.0 and
        // the script carries on.
        if (wait_started_ < 0) wait_started_ = real_time;
        double timeout = a.value("timeout", 120.0);
        if (real_time - wait_started_ < timeout) return;
        world.log("script: timed out waiting for " + path + " to be active");
        timed_out_ = true;
      }
      // Cleared after success and timeout alike; a later wait would otherwise count from this
      // one's start and give up early.
      wait_started_ = -1.0;
    } else if (a.contains("press")) {
      std::string path = a["press"].get<std::string>();
      if (!press_button || !press_button(world, path)) world.log("script: no button to press at " + path);
    } else if (a.contains("key_down")) {
      input.set_typed_key(*engine::key_from_name(a["key_down"].get<std::string>()), true);
    } else if (a.contains("key_up")) {
      input.set_typed_key(*engine::key_from_name(a["key_up"].get<std::string>()), false);
    } else if (a.contains("back")) {
      input.press_back();
    } else if (a.contains("end")) {
      ended_ = true;
    } else if (a.contains("screenshot")) {
      // The picture is of this frame as these steps leave it: later steps wait for the next frame.
      screenshots_.push_back((std::filesystem::path(dir_) / a["screenshot"].get<std::string>()).string());
      // The early return skips the bookkeeping at the loop's end, so it is done here; otherwise
      // the same picture would be queued again on the next call.
      previous_done_ = real_time;
      ++next_;
      return;
    } else if (a.contains("axis")) {
      for (auto& [name, value] : a["axis"].items()) input.set_axis(name, value.get<float>());
    } else if (a.contains("drive")) {
      const auto& d = a["drive"];
      input.set_axis("throttle", d.value("throttle", 0.0f));
      input.set_axis("steer", d.value("steer", 0.0f));
      // The drive does not hold up the steps after it. A second drive replaces this release time,
      // and a throttle or steer value set by an axis step in between is still zeroed when it
      // comes.
      drive_release_ = real_time + d.value("seconds", 1.0);
    } else if (a.contains("pointer_down") || a.contains("pointer_up")) {
      bool down = a.contains("pointer_down");
      const auto& p = down ? a["pointer_down"] : a["pointer_up"];
      glm::vec2 pos(p[0].get<float>(), p[1].get<float>());
      input.set_pointer_position(pos);
      input.set_pointer_held(down);
      input.push_pointer({down ? engine::PointerEvent::Kind::Down : engine::PointerEvent::Kind::Up, pos});
    }
    // The time the step really ran, not when it was due: a wait that ends at 7.3 makes a following
    // "after": 1 due at 8.3.
    previous_done_ = real_time;
    ++next_;
  }
}

}  // namespace app
