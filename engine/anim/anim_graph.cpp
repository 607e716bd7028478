/*
 * Turns the JSON description of an animator controller into a read-only AnimGraph, or into the
 * list of errors found in it. The read_ functions share one Reader, which records each fault with
 * its place in the document and lets reading go on, so one load can report several mistakes. Their
 * order matters: states look up clips by name, and transitions look up states and parameters, and
 * all of them store the index they find. A single error is enough to withhold the whole graph.
 * load_file adds reading and parsing the text in front of from_json.
 */
#include "engine/anim/anim_graph.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/scene/json_file.h"

namespace engine {
namespace {

using nlohmann::json;

// Typed access to the document that records faults instead of throwing. After a fault the
// accessors return a fallback, null or a shorter list, so callers can carry on; whether the load
// failed is decided at the end by the error list alone.
class Reader {
 public:
  explicit Reader(std::string source) : source_(std::move(source)) {}

  void error(const std::string& pointer, const std::string& message) {
    errors_.push_back(Error{source_, pointer.empty() ? "/" : pointer, message});
  }
  // A mutable reference, so that from_json can move the list into its result and read_transitions
  // can compare its length before and after a step.
  std::vector<Error>& errors() { return errors_; }

  // The member `key` of `obj` as a number, or `fallback` when absent; wrong types are errors.
  float number(const json& obj, const char* key, const std::string& at, float fallback) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    // Integers count as numbers too, so a plain 1 is accepted where a float is meant.
    if (!it->is_number()) {
      error(at + "/" + key, std::string("expected a number, got ") + it->type_name());
      return fallback;
    }
    return it->get<float>();
  }
  bool boolean(const json& obj, const char* key, const std::string& at, bool fallback) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_boolean()) {
      error(at + "/" + key, std::string("expected a boolean, got ") + it->type_name());
      return fallback;
    }
    return it->get<bool>();
  }
  // The result points into the document and is valid only while that lives. Null means absent or
  // of the wrong type; a wrong type is always an error, absence only when the member is required.
  const json* member(const json& obj, const char* key, const std::string& at, json::value_t type,
                     bool required) {
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) error(at, std::string("missing \"") + key + "\"");
      return nullptr;
    }
    if (it->type() != type && !(type == json::value_t::number_float && it->is_number())) {
      // An empty value of the wanted type is built just to get its printable name.
      error(at + "/" + key, std::string("expected ") + json(type).type_name() + ", got " + it->type_name());
      return nullptr;
    }
    return &*it;
  }

  // [t, x, y, z] rows sorted by t in [0, 1].
  template <class Key, class Make>
  std::vector<Key> keys(const json& rows, const std::string& at, Make make) {
    // A bad row is reported and left out while the rest are still checked, so the result can be
    // shorter than the input or empty.
    std::vector<Key> out;
    if (!rows.is_array() || rows.empty()) {
      error(at, "expected a non-empty array of [t, x, y, z] keys");
      return out;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const json& row = rows[i];
      const std::string p = at + "/" + std::to_string(i);
      if (!row.is_array() || row.size() != 4 ||
          !std::all_of(row.begin(), row.end(), [](const json& v) { return v.is_number(); })) {
        error(p, "expected [t, x, y, z] numbers");
        continue;
      }
      const float t = row[0].get<float>();
      if (t < 0.0f || t > 1.0f) {
        error(p + "/0", "key time " + std::to_string(t) + " outside 0..1");
        continue;
      }
      // Times must rise strictly, measured against the last accepted row. With 0, 0.6, 0.4, 0.5
      // both of the last two rows are reported, since each is compared with 0.6.
      if (!out.empty() && t <= out.back().time) {
        error(p + "/0", "key times must increase");
        continue;
      }
      out.push_back(make(t, glm::vec3(row[1].get<float>(), row[2].get<float>(), row[3].get<float>())));
    }
    return out;
  }

 private:
  std::string source_;
  std::vector<Error> errors_;
};

// JSON pointers use "/" as separator and "~" as escape, so a name holding either must be
// rewritten: "arm/left~2" becomes "arm~1left~02". Going character by character keeps a "~" just
// written from being escaped again.
std::string escape_pointer_token(const std::string& token) {
  std::string out;
  for (char c : token) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

// Parameters are optional as a block. Each default is stored as a float, with bools as 1 or 0; a
// trigger reads no default.
void read_parameters(Reader& r, const json& doc, AnimGraph& c) {
  const json* params = r.member(doc, "parameters", "", json::value_t::object, false);
  if (!params) return;
  // The JSON library keeps object members sorted by key, so parameter indices follow the names'
  // order and not the order in the file. The same holds for clips.
  for (auto it = params->begin(); it != params->end(); ++it) {
    const std::string at = "/parameters/" + escape_pointer_token(it.key());
    if (!it->is_object()) {
      r.error(at, "expected an object with \"type\"");
      continue;
    }
    AnimatorParameter p;
    p.name = it.key();
    const json* type = r.member(*it, "type", at, json::value_t::string, true);
    if (!type) continue;
    const std::string t = type->get<std::string>();
    if (t == "float") {
      p.type = AnimatorParameterType::Float;
      p.default_value = r.number(*it, "default", at, 0.0f);
    } else if (t == "bool") {
      p.type = AnimatorParameterType::Bool;
      p.default_value = r.boolean(*it, "default", at, false) ? 1.0f : 0.0f;
    } else if (t == "trigger") {
      p.type = AnimatorParameterType::Trigger;
    } else {
      r.error(at + "/type", "unknown parameter type \"" + t + "\" (one of: float, bool, trigger)");
      // The parameter is dropped here, so a condition that names it is reported as well.
      continue;
    }
    c.parameters.push_back(std::move(p));
  }
}

void read_clips(Reader& r, const json& doc, AnimGraph& c) {
  const json* clips = r.member(doc, "clips", "", json::value_t::object, true);
  if (!clips) return;
  for (auto it = clips->begin(); it != clips->end(); ++it) {
    const std::string at = "/clips/" + escape_pointer_token(it.key());
    if (!it->is_object()) {
      r.error(at, "expected an object");
      continue;
    }
    AnimationClip clip;
    clip.name = it.key();
    clip.duration = r.number(*it, "duration", at, 1.0f);
    // Reported without leaving the loop, so the rest of the clip is still checked. Written as a
    // negation, the test would also catch a NaN.
    if (!(clip.duration > 0.0)) r.error(at + "/duration", "must be greater than 0");
    clip.loop = r.boolean(*it, "loop", at, false);
    if (const json* rot = r.member(*it, "rotations", at, json::value_t::object, false)) {
      for (auto jt = rot->begin(); jt != rot->end(); ++jt) {
        JointTrack track;
        track.joint = jt.key();
        track.keys = r.keys<RotationKey>(*jt, at + "/rotations/" + escape_pointer_token(jt.key()),
                                         [](float t, glm::vec3 v) {
                                           return RotationKey{t, quat_from_euler_degrees(v)};
                                         });
        // Tracks left without a usable key are dropped, so a stored track has at least one.
        if (!track.keys.empty()) clip.tracks.push_back(std::move(track));
      }
    }
    // Looked up with find because keys() makes its own check for an array.
    if (auto jt = it->find("rootOffset"); jt != it->end())
      clip.root_offset = r.keys<OffsetKey>(*jt, at + "/rootOffset", [](float t, glm::vec3 v) {
        return OffsetKey{t, v};
      });
    if (const json* events = r.member(*it, "events", at, json::value_t::array, false)) {
      for (std::size_t i = 0; i < events->size(); ++i) {
        const json& e = (*events)[i];
        const std::string ep = at + "/events/" + std::to_string(i);
        if (!e.is_object()) {
          r.error(ep, "expected an object with \"time\" and \"operation\"");
          continue;
        }
        // The fallback of -1 lies outside the range on purpose: a missing time is then caught by
        // the range check below.
        const float time = r.number(e, "time", ep, -1.0f);
        const json* op = r.member(e, "operation", ep, json::value_t::string, true);
        if (time < 0.0f || time > 1.0f) r.error(ep + "/time", "expected a normalised time 0..1");
        if (op && time >= 0.0f && time <= 1.0f) clip.events.push_back({time, op->get<std::string>()});
      }
      // A stable sort keeps events with equal times in the order of the file.
      std::stable_sort(clip.events.begin(), clip.events.end(),
                       [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    // The clip is added even if parts of it were faulty, so that states using it don't raise a
    // misleading "unknown clip".
    c.clips.push_back(std::move(clip));
  }
}

// States form an array, so their indices follow the file, apart from entries that are skipped.
// Clips must already be read, because each state stores the index of its clip.
void read_states(Reader& r, const json& doc, AnimGraph& c) {
  const json* states = r.member(doc, "states", "", json::value_t::array, true);
  if (!states) return;
  if (states->empty()) r.error("/states", "a controller needs at least one state");
  for (std::size_t i = 0; i < states->size(); ++i) {
    const json& s = (*states)[i];
    const std::string at = "/states/" + std::to_string(i);
    if (!s.is_object()) {
      r.error(at, "expected an object");
      continue;
    }
    const json* name = r.member(s, "name", at, json::value_t::string, true);
    const json* clip = r.member(s, "clip", at, json::value_t::string, true);
    if (!name || !clip) continue;
    AnimatorStateDef def;
    def.name = name->get<std::string>();
    // The duplicate is still added, but find_state returns the first match and the error stops the
    // graph from being handed out.
    if (c.find_state(def.name) >= 0) r.error(at + "/name", "duplicate state \"" + def.name + "\"");
    auto found = std::find_if(c.clips.begin(), c.clips.end(),
                              [&](const AnimationClip& k) { return k.name == clip->get<std::string>(); });
    if (found == c.clips.end()) {
      r.error(at + "/clip", "unknown clip \"" + clip->get<std::string>() + "\"");
      continue;
    }
    def.clip = static_cast<int>(found - c.clips.begin());
    def.speed = r.number(s, "speed", at, 1.0f);
    c.states.push_back(std::move(def));
  }
}

// Appends exactly one condition to the transition, or reports an error and appends none. The
// parameter's type decides which members are allowed.
void read_condition(Reader& r, const json& cond, const std::string& at, const AnimGraph& c,
                    AnimatorTransition& t) {
  if (!cond.is_object()) {
    r.error(at, "expected an object with \"parameter\"");
    return;
  }
  const json* name = r.member(cond, "parameter", at, json::value_t::string, true);
  if (!name) return;
  TransitionCondition out;
  out.parameter = c.find_parameter(name->get<std::string>());
  if (out.parameter < 0) {
    r.error(at + "/parameter", "unknown parameter \"" + name->get<std::string>() + "\"");
    return;
  }
  const AnimatorParameter& p = c.parameters[static_cast<std::size_t>(out.parameter)];
  const bool has_greater = cond.contains("greater");
  const bool has_less = cond.contains("less");
  if (p.type == AnimatorParameterType::Float) {
    // Equal flags mean both or neither is given; either way there is no single threshold to
    // compare with.
    if (has_greater == has_less) {
      r.error(at, "a float condition needs exactly one of \"greater\" or \"less\"");
      return;
    }
    out.kind = has_greater ? ConditionKind::Greater : ConditionKind::Less;
    out.threshold = r.number(cond, has_greater ? "greater" : "less", at, 0.0f);
  } else {
    if (has_greater || has_less) {
      r.error(at, "\"greater\"/\"less\" need a float parameter; \"" + p.name + "\" is not one");
      return;
    }
    // "equals" defaults to true, so naming just the parameter means "when it is set".
    const bool want = r.boolean(cond, "equals", at, true);
    if (!want && p.type == AnimatorParameterType::Trigger) {
      r.error(at + "/equals", "a trigger condition cannot wait for the trigger to be clear");
      return;
    }
    out.kind = want ? ConditionKind::IsSet : ConditionKind::IsClear;
  }
  t.conditions.push_back(out);
}

void read_transitions(Reader& r, const json& doc, AnimGraph& c) {
  const json* transitions = r.member(doc, "transitions", "", json::value_t::array, false);
  if (!transitions) return;
  // Transitions from "*" are collected apart and placed first, so a scan from the front meets them
  // before those of a single state. Within each group the file's order is kept.
  std::vector<AnimatorTransition> any;
  std::vector<AnimatorTransition> normal;
  for (std::size_t i = 0; i < transitions->size(); ++i) {
    const json& tj = (*transitions)[i];
    const std::string at = "/transitions/" + std::to_string(i);
    if (!tj.is_object()) {
      r.error(at, "expected an object");
      continue;
    }
    const json* from = r.member(tj, "from", at, json::value_t::string, true);
    const json* to = r.member(tj, "to", at, json::value_t::string, true);
    if (!from || !to) continue;
    AnimatorTransition t;
    // An unknown source state also leaves -1 in t.from, the value that stands for "*". This flag
    // keeps such a transition from being stored as one that starts anywhere.
    bool ok = true;
    if (from->get<std::string>() == "*") {
      t.from = -1;
    } else if ((t.from = c.find_state(from->get<std::string>())) < 0) {
      r.error(at + "/from", "unknown state \"" + from->get<std::string>() + "\"");
      ok = false;
    }
    if ((t.to = c.find_state(to->get<std::string>())) < 0) {
      r.error(at + "/to", "unknown state \"" + to->get<std::string>() + "\"");
      ok = false;
    }
    // Counted after the names are checked, so the comparisons below see only faults in the
    // conditions, times and flags; ok covers the names.
    const std::size_t errors_before = r.errors().size();
    if (const json* conds = r.member(tj, "conditions", at, json::value_t::array, false))
      for (std::size_t k = 0; k < conds->size(); ++k)
        read_condition(r, (*conds)[k], at + "/conditions/" + std::to_string(k), c, t);
    // Tested with contains because 0 is a valid exit time and must differ from an absent one. Only
    // negative values are refused, so unlike key times it may exceed 1.
    if (tj.contains("exitTime")) {
      const float e = r.number(tj, "exitTime", at, 0.0f);
      if (e < 0.0f) r.error(at + "/exitTime", "must not be negative");
      t.exit_time = e;
    }
    t.duration = r.number(tj, "duration", at, 0.1f);
    if (t.duration < 0.0f) r.error(at + "/duration", "must not be negative");
    t.can_transition_to_self = r.boolean(tj, "canTransitionToSelf", at, false);
    // Checked only if nothing else went wrong: a transition whose sole condition names an unknown
    // parameter has an empty list too, and would otherwise be reported twice.
    if (t.conditions.empty() && !t.exit_time && r.errors().size() == errors_before)
      r.error(at, "a transition needs conditions or an exitTime");
    if (ok && r.errors().size() == errors_before) (t.from < 0 ? any : normal).push_back(std::move(t));
  }
  c.transitions = std::move(any);
  c.transitions.insert(c.transitions.end(), normal.begin(), normal.end());
}

}  // namespace

// Exact, case-sensitive search that returns the first match, or -1 if there is none. Callers must
// test for -1 before using the result as an index.
int AnimGraph::find_state(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimGraph::find_parameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

// Returns either the finished graph or the errors gathered, never both. source is used only to
// label the errors and the graph; no file is opened here.
AnimGraphLoad AnimGraph::from_json(const nlohmann::json& doc, const std::string& source) {
  Reader r(source);
  // Without an object at the top there is nothing to look up, so this fault ends the load at once.
  if (!doc.is_object()) {
    r.error("", "expected a JSON object");
    return std::move(r.errors());
  }
  auto c = std::make_shared<AnimGraph>();
  c->source = source;
  read_parameters(r, doc, *c);
  read_clips(r, doc, *c);
  read_states(r, doc, *c);
  read_transitions(r, doc, *c);
  if (const json* def = r.member(doc, "defaultState", "", json::value_t::string, false)) {
    c->default_state = c->find_state(def->get<std::string>());
    if (c->default_state < 0) {
      r.error("/defaultState", "unknown state \"" + def->get<std::string>() + "\"");
      // Puts the index back to a non-negative value; the error just recorded still makes the load
      // fail.
      c->default_state = 0;
    }
  }
  if (r.errors().empty() && c->states.empty()) r.error("/states", "a controller needs at least one state");
  // errors() returns a reference, so the move is needed to hand over the list without copying it.
  // The Reader isn't used afterwards.
  if (!r.errors().empty()) return std::move(r.errors());
  // The graph becomes const on the way out, so several holders can share it without one changing
  // it for the others.
  return std::shared_ptr<const AnimGraph>(std::move(c));
}

AnimGraphLoad AnimGraph::load_file(const std::string& path) {
  // Only a regular file under the data-file limit: a FIFO or a device named as a controller is refused.
  Result<std::string> text = read_data_file(path);
  if (!text) {
    Error e = text.error();
    // The suffix tells the reader of the message what kind of file was being loaded.
    e.message += " (animator controller)";
    return e;
  }
  json doc;
  try {
    doc = json::parse(*text);
  } catch (const json::parse_error& e) {
    // A syntax error ends the load with this single error, since there is no document left to
    // check. The byte offset comes from the parser.
    return Error{path, "", "invalid JSON at byte " + std::to_string(e.byte) + ": " + e.what()};
  }
  return from_json(doc, path);
}

}  // namespace engine
