/*
 * Keeps the objects of a running scene, drives the hooks of their components and advances game,
 * real and physics time. A component enters through component_attached, which files raw pointers
 * to it in several lists; activation then leads to on_create and on_enable, and the next tick to
 * on_first_frame and the per-frame passes. Destruction has two steps: objects and components are
 * marked dead at once, and finish_destroys frees them after the passes of the tick. Because the
 * lists don't own what they point to, code that frees components must first purge those lists and
 * set hook_lists_dirty_.
 */
#include "engine/scene/world.h"
#include "engine/scene/pending_scene_read.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <set>

#include "engine/behaviour/registry.h"
#include "engine/scene/component.h"

namespace engine {

World::World(WorldSettings settings) : settings_(std::move(settings)) {}


// Pending reads, sequences and delayed calls go first, so none of them is left while the objects
// go. The roots then get the ordinary destroy path, so on_disable and on_destroy still run, and
// the systems are cleared last because those hooks run before that.
World::~World() {
  teardown_ = true;
  async_read_.reset();
  retired_reads_.clear();
  sequences_.clear();
  delayed_calls_.clear();
  for (auto* list : {&roots_, &persistent_})
    for (auto& root : *list)
      if (root->alive()) mark_destroyed(*root);
  finish_destroys();
  systems_.clear();
}

namespace detail {
// fetch_add returns the value before the addition, so the first caller gets 0 and no two callers
// share an index, even across threads. Relaxed order is enough because only the number itself
// matters. The counter is shared by all Worlds in the process.
std::size_t next_class_groups_index() {
  static std::atomic<std::size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

World::ClassGroups& World::class_groups(std::size_t index) const {
  // An index past the end grows the list just far enough: with 2 entries, index 5 makes 6.
  if (index >= class_groups_.size()) class_groups_.resize(index + 1);
  return class_groups_[index];
}

const ComponentRegistry& World::registry() const { return ComponentRegistry::global(); }

void World::log(std::string line) {
  if (log_sink_) log_sink_(line);
  log_lines_.push_back(std::move(line));
  // Keeps the earliest lines and the latest ones and drops from the middle. With limits of 2 and
  // 3, the sixth line pushes out the third, the oldest of the later group. The sink has already
  // had every line, dropped ones included.
  if (log_lines_.size() > kLogFirstKept + kLogLatestKept) {
    log_lines_.erase(log_lines_.begin() + static_cast<std::ptrdiff_t>(kLogFirstKept));
    ++log_omitted_;
  }
}

// A negative scale becomes 0, which stops game time: tick then adds nothing to the physics
// accumulator either, while real time runs on.
void World::set_time_scale(double scale) { clock_.time_scale = std::max(0.0, scale); }

void World::resume_clock(const Clock& clock, std::int64_t physics_backlog_ticks) {
  clock_.frame = clock.frame;
  clock_.ticks = clock.ticks;
  clock_.real_ticks = clock.real_ticks;
  clock_.physics_ticks = clock.physics_ticks;
  clock_.delta_ticks = clock.delta_ticks;
  clock_.real_delta_ticks = clock.real_delta_ticks;
  clock_.time_scale = std::max(0.0, clock.time_scale);
  // Seconds are worked out again from the ticks instead of copied, so the two forms can't
  // disagree.
  clock_.time = Clock::to_seconds(clock_.ticks);
  clock_.real_time = Clock::to_seconds(clock_.real_ticks);
  clock_.physics_time = Clock::to_seconds(clock_.physics_ticks);
  clock_.delta = Clock::to_seconds(clock_.delta_ticks);
  clock_.real_delta = Clock::to_seconds(clock_.real_delta_ticks);
  // Keeps the backlog below one full step, as the loop in tick leaves it, so the backlog alone
  // can't trigger a physics step.
  fixed_accumulator_ = std::clamp<std::int64_t>(physics_backlog_ticks, 0, Clock::kPhysicsStepTicks - 1);
}

// ---------------------------------------------------------------- objects

SceneObject& World::create_object(std::string name) {
  roots_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
  SceneObject& object = *roots_.back();
  hierarchy_activated(object);
  return object;
}

// The caller owns the tree and it stands in neither root list, so find and find_tagged don't see
// it. With in_world_ false, components can be attached without their hooks running.
std::unique_ptr<SceneObject> World::new_detached_root(std::string name) {
  auto root = std::make_unique<SceneObject>(*this, std::move(name));
  root->in_world_ = false;
  return root;
}

namespace {
template <class Fn>
void for_each_in_tree(SceneObject& object, Fn&& fn) {
  // Visits the parent before its children, which is scene order. The child count is read again on
  // each turn, so children appended by fn are visited too.
  fn(object);
  for (std::size_t i = 0; i < object.child_count(); ++i) for_each_in_tree(*object.child(i), fn);
}
}  // namespace

// Throws away detached trees without calling on_disable or on_destroy. The components are flagged
// first, then their pointers leave the World's lists, and only then does clearing the roots free
// them; freeing earlier would leave the purge reading dead memory.
void World::discard_detached(std::vector<std::unique_ptr<SceneObject>>& roots) {
  for (auto& root : roots)
    for_each_in_tree(*root, [](SceneObject& o) {
      for (auto& c : o.components()) c->pending_destroy_ = true;
    });
  std::erase_if(components_, [](Component* c) { return c->pending_destroy_; });
  std::erase_if(starting_, [](Component* c) { return c->pending_destroy_; });
  drop_from_class_lists();
  hook_lists_dirty_ = true;
  roots.clear();
}

SceneObject* World::find(std::string_view path) const {
  auto slash = path.find('/');
  // Without a slash, substr(0, npos) gives the whole path, so "a" looks for a root only, while
  // "a/b" hands "b" to the root named "a". The first living root of that name settles the result,
  // with scene roots tried before persistent ones.
  std::string_view head = path.substr(0, slash);
  for (auto* list : {&roots_, &persistent_})
    for (auto& root : *list)
      if (root->alive() && root->name() == head)
        return slash == std::string_view::npos ? root.get() : root->find(path.substr(slash + 1));
  return nullptr;
}

// Keeps the index from tag to objects. Untagged objects are left out of it, which is why
// find_tagged has a separate path for them. Each list is in order of tagging, not in scene order.
void World::tag_changed(SceneObject& object, std::string_view from, std::string_view to) {
  if (from != SceneObject::kUntagged)
    if (auto it = tagged_.find(from); it != tagged_.end()) {
      std::erase(it->second, &object);
      if (it->second.empty()) tagged_.erase(it);
    }
  if (to != SceneObject::kUntagged) {
    auto it = tagged_.find(to);
    if (it == tagged_.end()) it = tagged_.emplace(std::string(to), std::vector<SceneObject*>{}).first;
    it->second.push_back(&object);
  }
}

namespace {

// Position of an object in scene order: its list (0 scene roots, 1 persistent roots), then the index at every
// level from its root down, appended to `key` root first. False (and `key` as it was) when the object hangs
// in neither list.
bool append_scene_order_key(const SceneObject& object, const std::vector<std::unique_ptr<SceneObject>>& roots,
                            const std::vector<std::unique_ptr<SceneObject>>& persistent,
                            std::vector<std::size_t>& key) {
  const std::size_t start = key.size();
  const SceneObject* o = &object;
  auto index_in = [&](const std::vector<std::unique_ptr<SceneObject>>& list) {
    auto at = std::find_if(list.begin(), list.end(), [&](auto& c) { return c.get() == o; });
    return at == list.end() ? std::optional<std::size_t>{} : std::optional(static_cast<std::size_t>(at - list.begin()));
  };
  // Climbs from the object to its root, so the indices arrive deepest first and the list number
  // last. The third child of the first scene root pushes 2, 0, 0, which the reversal turns into 0,
  // 0, 2. The dereference relies on every child being in its parent's children.
  for (; o->parent(); o = o->parent()) key.push_back(*index_in(o->parent()->children()));
  if (auto i = index_in(roots)) {
    key.push_back(*i);
    key.push_back(0);
  } else if (auto j = index_in(persistent)) {
    key.push_back(*j);
    key.push_back(1);
  } else {
    key.resize(start);
    return false;
  }
  // Only this object's part is reversed; the keys before start belong to other objects sharing the
  // buffer.
  std::reverse(key.begin() + static_cast<std::ptrdiff_t>(start), key.end());
  return true;
}

}  // namespace

std::vector<SceneObject*> World::find_tagged(std::string_view tag, bool include_inactive) const {
  std::vector<SceneObject*> out;
  auto wanted = [&](const SceneObject& o) {
    return o.alive() && o.has_tag(tag) && (include_inactive || o.active_in_tree());
  };
  // The index holds no untagged objects, so both root lists are walked in full. The walk already
  // yields scene order and needs no sort.
  if (tag == SceneObject::kUntagged) {
    for (auto* list : {&roots_, &persistent_})
      for (auto& root : *list)
        for_each_in_tree(*root, [&](SceneObject& o) {
          if (wanted(o)) out.push_back(&o);
        });
    return out;
  }
  auto it = tagged_.find(tag);
  if (it == tagged_.end()) return out;
  for (SceneObject* o : it->second)
    if (wanted(*o)) out.push_back(o);
  sort_in_scene_order(out);
  return out;
}

void World::sort_in_scene_order(std::vector<SceneObject*>& objects) const {
  // All keys in one buffer: tag look-ups sort every frame, and a vector per key was most of their cost.
  struct Keyed {
    // Offsets into keys, not iterators, because the buffer may reallocate while later keys are
    // appended.
    std::size_t begin, end;
    SceneObject* object;
  };
  std::vector<std::size_t> keys;
  std::vector<Keyed> keyed;
  keyed.reserve(objects.size());
  for (SceneObject* o : objects) {
    const std::size_t begin = keys.size();
    if (append_scene_order_key(*o, roots_, persistent_, keys)) keyed.push_back({begin, keys.size(), o});
  }
  // By key, then by address, as pairs of (key, object) compare.
  std::sort(keyed.begin(), keyed.end(), [&keys](const Keyed& a, const Keyed& b) {
    const auto k = keys.begin();
    // A parent's key is a prefix of its child's key, and the shorter one compares as less, so
    // parents come before their children.
    if (std::lexicographical_compare(
            k + static_cast<std::ptrdiff_t>(a.begin), k + static_cast<std::ptrdiff_t>(a.end),
            k + static_cast<std::ptrdiff_t>(b.begin), k + static_cast<std::ptrdiff_t>(b.end)))
      return true;
    if (std::lexicographical_compare(
            k + static_cast<std::ptrdiff_t>(b.begin), k + static_cast<std::ptrdiff_t>(b.end),
            k + static_cast<std::ptrdiff_t>(a.begin), k + static_cast<std::ptrdiff_t>(a.end)))
      return false;
    return std::less<SceneObject*>()(a.object, b.object);
  });
  // Refilled from the keyed entries only, so objects that hang in neither root list, such as those
  // of a detached tree, drop out of the result.
  objects.clear();
  for (const Keyed& k : keyed) objects.push_back(k.object);
}

void World::make_persistent(SceneObject& object) {
  if (object.parent()) {
    log("only root objects can be kept across scene loads: " + object.path());
    return;
  }
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == &object; });
  if (it == roots_.end()) return;  // already persistent
  object.persistent_ = true;
  persistent_.push_back(std::move(*it));
  roots_.erase(it);
}

// Hands over ownership from whichever list holds the object, or returns null if none does.
// Dropping the result frees the whole subtree. parent_ is left as it was; adopt_root is what
// clears it.
std::unique_ptr<SceneObject> World::detach_object(SceneObject& object) {
  auto take = [&](std::vector<std::unique_ptr<SceneObject>>& list) -> std::unique_ptr<SceneObject> {
    auto it = std::find_if(list.begin(), list.end(), [&](auto& o) { return o.get() == &object; });
    if (it == list.end()) return nullptr;
    // The pointer is moved out before the erase, which would otherwise destroy the object.
    auto owned = std::move(*it);
    list.erase(it);
    return owned;
  };
  if (object.parent_) return take(object.parent_->children_);
  if (auto owned = take(roots_)) return owned;
  return take(persistent_);
}

void World::adopt_root(std::unique_ptr<SceneObject> root) {
  root->parent_ = nullptr;
  if (root->persistent_)
    persistent_.push_back(std::move(root));
  else
    roots_.push_back(std::move(root));
}

void World::destroy(SceneObject& object) {
  if (!object.alive()) return;
  mark_destroyed(object);
}

void World::destroy(Component& component) {
  if (!component.alive()) return;
  // on_disable runs while the component is still alive, and only if an on_enable came before it.
  // The memory stays until finish_destroys.
  if (component.enable_called_) {
    component.enable_called_ = false;
    component.on_disable();
  }
  component.mark_dead();
  pending_component_destroys_.push_back(&component);
}

// The object stops taking part at once (its components are disabled and every Ref to it reads empty); its
// memory and on_destroy wait for the end of the frame, so code iterating the scene never sees it vanish.
void World::mark_destroyed(SceneObject& object) {
  // Hooks run before anything is marked dead, so on_disable still finds living objects. A tree
  // that is already inactive skips this.
  if (object.active_in_tree()) {
    deactivate_components(object);
    sequences_.stop_inactive();
  }
  for_each_in_tree(object, [](SceneObject& o) {
    for (auto& c : o.components()) c->mark_dead();
    o.mark_dead();
  });
  // Only the top of the tree is queued; its descendants are freed with it.
  pending_object_destroys_.push_back(&object);
}

void World::finish_destroys() {
  // An on_destroy hook may destroy more. Swapping the lists out gives such additions a fresh list,
  // and the loop repeats until a round adds nothing.
  while (!pending_object_destroys_.empty() || !pending_component_destroys_.empty()) {
    auto objects = std::exchange(pending_object_destroys_, {});
    auto components = std::exchange(pending_component_destroys_, {});
    // An object whose ancestor is also going is freed with that ancestor.
    std::set<SceneObject*> going(objects.begin(), objects.end());
    // If a child and then its parent are destroyed in one frame, both are queued; the child is
    // dropped here, since freeing the parent frees it and a second detach would touch freed
    // memory.
    std::erase_if(objects, [&](SceneObject* o) {
      for (SceneObject* p = o->parent(); p; p = p->parent())
        if (going.count(p)) return true;
      return false;
    });
    for (SceneObject* o : objects)
      for_each_in_tree(*o, [](SceneObject& each) {
        for (auto& c : each.components()) {
          // on_destroy pairs with on_create: a component whose object was never active gets
          // neither.
          if (c->created_ && !c->destroy_called_) {
            c->destroy_called_ = true;
            c->on_destroy();
          }
          c->pending_destroy_ = true;
        }
      });
    for (Component* c : components) {
      if (c->created_ && !c->destroy_called_) {
        c->destroy_called_ = true;
        c->on_destroy();
      }
      c->pending_destroy_ = true;
    }
    std::erase_if(components_, [](Component* c) { return c->pending_destroy_; });
    std::erase_if(starting_, [](Component* c) { return c->pending_destroy_; });
    drop_from_class_lists();
    hook_lists_dirty_ = true;
    // Single components go before the objects, because this step reads the component's object,
    // which the next loop may free.
    for (Component* c : components) {
      auto& list = c->object().components_;
      std::erase_if(list, [c](auto& owned) { return owned.get() == c; });
    }
    for (SceneObject* o : objects) detach_object(*o);  // the returned owner frees it here
  }
}

// ---------------------------------------------------------------- lifecycle

void World::component_attached(Component& component) {
  component.type_info_ = registry().find(component.type_name());
  // Rises with each attachment; run_first_frames sorts by it.
  component.order_ = next_component_order_++;
  components_.push_back(&component);
  if (const std::uint32_t slot = component.class_slot(); slot != detail::kNoClassSlot) {
    if (slot >= by_class_.size()) by_class_.resize(slot + 1);
    // The version changes when a class goes from no listed components to one, not with each
    // further component.
    if (by_class_[slot].empty()) ++class_groups_version_;
    by_class_[slot].push_back(&component);
  } else {
    without_class_slot_.push_back(&component);
  }
  hook_lists_dirty_ = true;
  SceneObject& object = component.object();
  // In an inactive or detached tree the component is only listed; activate_components calls
  // on_create later.
  if (!object.active_in_tree()) return;
  // Set before the hook, so that a hook which sets off another activation doesn't run on_create
  // twice.
  component.created_ = true;
  component.on_create();
  // on_create may have destroyed or disabled the component, deactivated its object or already
  // caused on_enable, so everything is checked again.
  if (component.alive() && component.enabled_ && object.active_in_tree() && !component.enable_called_) {
    component.enable_called_ = true;
    note_enable_called(component);
    component.on_enable();
  }
}

namespace {
std::vector<Ref<SceneObject>> children_snapshot(SceneObject& object) {
  // Refs instead of raw pointers: a child destroyed by a hook during the walk then reads empty and
  // is skipped.
  std::vector<Ref<SceneObject>> children;
  children.reserve(object.child_count());
  for (std::size_t i = 0; i < object.child_count(); ++i) children.emplace_back(object.child(i));
  return children;
}
}  // namespace

void World::activate_components(SceneObject& object) {
  // Goes by index and reads the size each time, since a hook may add components and so reallocate
  // the vector. Those already handled by component_attached are passed over through their flags.
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    if (!object.active_in_tree()) return;  // a hook deactivated it again
    Component* c = object.components_[i].get();
    if (!c->alive()) continue;
    if (!c->created_) {
      c->created_ = true;
      c->on_create();
    }
    if (c->alive() && c->enabled_ && !c->enable_called_ && object.active_in_tree()) {
      c->enable_called_ = true;
      note_enable_called(*c);
      c->on_enable();
    }
  }
  // A hook may move a child (its own object or a sibling) to another parent or make it a root, which shifts
  // the children after it: walk the children as they were. A child that has moved is started if it is active
  // where it went; one the walk already started is not started twice.
  for (const Ref<SceneObject>& child : children_snapshot(object)) {
    if (!object.active_in_tree()) return;
    if (child && child->active_in_tree()) activate_components(*child);
  }
}

void World::deactivate_components(SceneObject& object) {
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    if (c->enable_called_) {
      c->enable_called_ = false;
      c->on_disable();
    }
  }
  // As when activating: a child that left during an on_disable is stopped only if it is now inactive where
  // it went; one that stayed is stopped whatever the reason for the walk (destroyed objects are still active).
  for (const Ref<SceneObject>& child : children_snapshot(object)) {
    // A child switched off by its own flag was inactive before its parent was, so its subtree has
    // nothing to stop.
    if (!child || !child->active_flag_) continue;
    if (child->parent() == &object || !child->active_in_tree()) deactivate_components(*child);
  }
}

void World::hierarchy_activated(SceneObject& object) { activate_components(object); }

void World::hierarchy_deactivated(SceneObject& object) {
  deactivate_components(object);
  sequences_.stop_inactive();
}

// enabled_ is the wanted state and enable_called_ says which hook ran last; a hook is due only
// when they differ. On an inactive object nothing happens now, as activate_components reads
// enabled_ later.
void World::component_enabled_changed(Component& c) {
  if (!c.object().active_in_tree()) return;
  if (c.enabled_ && !c.enable_called_) {
    if (!c.created_) {
      c.created_ = true;
      c.on_create();
    }
    c.enable_called_ = true;
    note_enable_called(c);
    c.on_enable();
  } else if (!c.enabled_ && c.enable_called_) {
    c.enable_called_ = false;
    c.on_disable();
  }
}

// ---------------------------------------------------------------- frame loop

void World::drop_from_class_lists() {
  for (auto& list : by_class_) std::erase_if(list, [](Component* c) { return c->pending_destroy_; });
  std::erase_if(without_class_slot_, [](Component* c) { return c->pending_destroy_; });
}

void World::note_enable_called(Component& component) {
  // Queues the component for its first frame. Enabling it again before then queues it twice, which
  // run_first_frames sorts out; once started it is never queued again.
  if (!component.started_) starting_.push_back(&component);
}

void World::rebuild_hook_lists() {
  for (int h = 0; h < detail::kFrameHookCount; ++h) {
    auto hook = static_cast<detail::FrameHook>(h);
    auto& list = hook_lists_[h];
    list.clear();
    // Only components that have had their first frame: nothing else starts one, and run_first_frames runs
    // before every pass, so one not started yet cannot run in this frame. The scene holds many that never
    // start (objects of levels not in play), and the passes would read each of them every frame.
    for (Component* c : components_)
      if (c->alive() && c->started_ && !(c->empty_hooks() & (1u << hook))) list.push_back(c);
  }
  hook_lists_dirty_ = false;
}

template <class Fn>
void World::for_each_running(detail::FrameHook hook, Fn&& fn) {
  if (hook_lists_dirty_) rebuild_hook_lists();
  // Only rebuilt between passes: components added during the pass start next frame anyway.
  const std::vector<Component*>& list = hook_lists_[hook];
  for (std::size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    // The list may be out of date within a pass: an earlier hook can have destroyed or disabled
    // this component. Reading it is still valid because tick frees destroyed components only after
    // the passes.
    if (c->alive() && c->enable_called_ && c->started_) fn(*c);
  }
}

void World::run_first_frames() {
  if (starting_.empty()) return;
  // In creation order, as if every component had been visited; enabling twice lists a component twice.
  std::vector<Component*> pending = std::exchange(starting_, {});
  std::sort(pending.begin(), pending.end(), [](Component* a, Component* b) { return a->order_ < b->order_; });
  // order_ differs for each component, so sorting puts repeated entries side by side, where unique
  // can remove them.
  pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
  for (Component* c : pending)
    if (c->alive() && c->enable_called_ && !c->started_) {
      c->started_ = true;
      hook_lists_dirty_ = true;  // the lists hold started components only
      c->on_first_frame();
    }
}

void World::tick(double real_delta) {
  ++hooks_running_;
  ++clock_.frame;
  clock_.real_delta_ticks = Clock::to_ticks(real_delta);
  clock_.real_ticks += clock_.real_delta_ticks;
  // After a long stall, game time advances by the cap at most, while real time has already taken
  // the full delta.
  const std::int64_t capped = std::min(clock_.real_delta_ticks, Clock::kMaxFrameDeltaTicks);
  // At scale 1 the ticks pass through untouched, without a trip through floating point. Otherwise
  // they are rounded to the nearest tick: 333 at 0.5 gives 166.5, so 167.
  clock_.delta_ticks = clock_.time_scale == 1.0 ? capped
                                                : std::llround(static_cast<double>(capped) * clock_.time_scale);
  clock_.ticks += clock_.delta_ticks;
  clock_.real_delta = Clock::to_seconds(clock_.real_delta_ticks);
  clock_.real_time = Clock::to_seconds(clock_.real_ticks);
  clock_.delta = Clock::to_seconds(clock_.delta_ticks);
  clock_.time = Clock::to_seconds(clock_.ticks);

  for (auto& s : systems_) s->frame_begin(*this);
  advance_async_load();
  run_first_frames();

  fixed_accumulator_ += clock_.delta_ticks;
  // Runs as many whole steps as have built up and carries the rest over. With a step of 20, a
  // backlog of 15 and a delta of 50, 65 gives three steps and leaves 5; a short frame may give
  // none.
  while (fixed_accumulator_ >= Clock::kPhysicsStepTicks) {
    fixed_accumulator_ -= Clock::kPhysicsStepTicks;
    clock_.physics_ticks += Clock::kPhysicsStepTicks;
    clock_.physics_time = Clock::to_seconds(clock_.physics_ticks);
    clock_.in_physics_step = true;
    for_each_running(detail::kHookPhysicsStep, [](Component& c) { c.on_physics_step(); });
    // Systems step after the components' hooks, so what on_physics_step sets is in place for this
    // same step.
    for (auto& s : systems_) s->physics_step(*this, Clock::kPhysicsStep);
    clock_.in_physics_step = false;
  }

  for_each_running(detail::kHookFrame, [](Component& c) { c.on_frame(); });
  for (auto& s : systems_) s->frame_update(*this, clock_.delta);
  // Delayed calls and sequences run between on_frame and on_after_frame, so after-frame hooks see
  // their results.
  delayed_calls_.run_due(clock_);
  sequences_.resume_due(clock_);
  for_each_running(detail::kHookAfterFrame, [](Component& c) { c.on_after_frame(); });
  for (auto& s : systems_) s->frame_end(*this);

  // Freeing has to wait until here: the passes above hold raw component pointers.
  finish_destroys();
  finish_async_load();
  apply_pending_scene_change();
  free_retired_reads();
  input_.end_frame();
  --hooks_running_;
}

std::map<std::string, int> World::live_component_counts() const {
  std::map<std::string, int> counts;
  for (Component* c : components_)
    if (c->alive()) ++counts[std::string(c->type_name())];
  return counts;
}

}  // namespace engine
