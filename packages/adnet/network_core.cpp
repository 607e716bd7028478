/*
 * Runs the simulated network on the clock that tick() hands in. Calls from the advert objects
 * change their state at once but only queue the events, by object id; tick() then settles the
 * loads that are due, applies the automatic close and delivers the queue until it is empty.
 * Handlers therefore run only under tick(), and the events they cause land in the same queue.
 * Calls and events both go to the log, stamped with the time of the latest tick.
 */
#include "packages/adnet/network_core.h"

#include <algorithm>

namespace pkg::detail {
namespace {

// What the sandbox's rewarded video pays; the game decides what, if anything, it grants for it.
constexpr const char* kRewardType = "reward";
constexpr double kRewardAmount = 1.0;

}  // namespace

// The call log is synced line by line like the analytics events: lines come only at screen changes and
// advert events, a handful per scene, so the sync never lands on every frame.
NetworkCore::NetworkCore(SandboxSettings settings, std::filesystem::path log_file, JsonlLog::LogFn log)
    : settings_(settings), log_(std::move(log_file), std::move(log), true), rng_(settings.seed) {}

void NetworkCore::record(nlohmann::json line) {
  line["t"] = now_;
  log_.append(std::move(line));
}

void NetworkCore::record_call(const char* call, const AdObject& object, nlohmann::json extra) {
  extra["call"] = call;
  extra["kind"] = to_string(object.kind());
  extra["unit"] = object.unit_id();
  extra["object"] = object.id();
  record(std::move(extra));
}

// Ids start at 1 and are never reused, so an event queued for a destroyed object cannot reach a
// later one. The id is stored before the create line is logged because record_call() reads it from
// the object.
std::uint64_t NetworkCore::attach(AdObject& object) {
  std::uint64_t id = ++last_id_;
  live_[id] = &object;
  object.id_ = id;
  record_call("create", object);
  return id;
}

void NetworkCore::detach(AdObject& object) {
  live_.erase(object.id());
  if (shown_ && shown_->object_id == object.id()) shown_.reset();
  record_call("destroy", object);
}

bool NetworkCore::draws_fill() {
  // 53 random bits as a double in [0, 1): the same on every standard library, unlike the distributions.
  double draw = static_cast<double>(rng_() >> 11) * 0x1.0p-53;
  // The draw is below 1, so a fill of 1 always fills and a fill of 0 never does; at 0.25 a draw of
  // 0.25 itself is a miss.
  return draw < settings_.fill;
}

void NetworkCore::load(AdObject& object, const AdRequest& request) {
  if (object.state_ == AdObject::State::Showing) {
    record_call("load", object, {{"result", "refused: the advert is on screen"}});
    return;
  }
  // Loading again replaces the due time and outcome of a load still pending, so only the newest
  // one reports. With now_ at 10 and a latency of 0.5 it is due at 10.5.
  object.state_ = AdObject::State::Loading;
  object.load_due_ = now_ + settings_.latency_seconds;
  // An empty unit id fails without a draw, so it does not shift the outcomes of later loads.
  if (object.unit_id().empty()) {
    object.load_failure_ = "Invalid unit id";
  } else {
    object.load_failure_ = draws_fill() ? "" : "No fill";
  }
  record_call("load", object, {{"keywords", request.keywords}});
}

void NetworkCore::show(AdObject& object) {
  if (object.state_ != AdObject::State::Loaded) {
    record_call("show", object, {{"result", "not loaded"}});
    return;
  }
  if (shown_) {
    record_call("show", object, {{"result", "another advert is on screen"}});
    return;
  }
  object.state_ = AdObject::State::Showing;
  shown_ = ShownAdvert{object.kind(), object.unit_id(), object.id(), now_};
  record_call("show", object, {{"result", "shown"}});
  queue(object, Event::Opening);
  if (object.kind() == AdKind::RewardedVideo) queue(object, Event::Started);
}

void NetworkCore::close_shown(const char* by) {
  if (!shown_) return;
  auto it = live_.find(shown_->object_id);
  if (it != live_.end()) {
    AdObject& object = *it->second;
    object.state_ = AdObject::State::Used;
    record_call("close", object, {{"by", by}});
    // Both times come from ticks: shown at 10 with 5 seconds required, closing at 14 pays nothing
    // and closing at 15 pays. Rewarded is queued ahead of Closed, so the reward handlers run
    // first.
    if (object.kind() == AdKind::RewardedVideo && now_ - shown_->shown_at >= settings_.reward_after_seconds)
      queue(object, Event::Rewarded);
    queue(object, Event::Closed);
  }
  shown_.reset();
}

void NetworkCore::leave_application() {
  if (!shown_) return;
  if (auto it = live_.find(shown_->object_id); it != live_.end()) {
    record_call("leave_application", *it->second);
    queue(*it->second, Event::LeavingApplication);
  }
}

void NetworkCore::initialize(std::function<void(const InitializationStatus&)> on_complete) {
  record({{"call", "initialize"}});
  init_callbacks_.push_back(std::move(on_complete));
}

void NetworkCore::queue(const AdObject& object, Event event, std::string message) {
  pending_.push_back({object.id(), event, std::move(message)});
}

void NetworkCore::tick(double real_now) {
  // A smaller time than the last one leaves the clock where it is.
  now_ = std::max(now_, real_now);

  if (!init_callbacks_.empty()) {
    // Taken out first, so a callback that calls initialize() again adds to an emptied list and is
    // answered by the next tick, instead of changing the list being walked.
    auto callbacks = std::move(init_callbacks_);
    init_callbacks_.clear();
    record({{"event", "initialized"}});
    InitializationStatus status{true, "sandbox network ready"};
    for (auto& callback : callbacks)
      if (callback) callback(status);
  }

  // No handler runs while this list is in use, so its raw pointers stay valid.
  std::vector<AdObject*> due;
  for (auto& [id, object] : live_)
    if (object->state_ == AdObject::State::Loading && object->load_due_ <= now_) due.push_back(object);
  // Loads report in order of due time; equal times keep the id order of live_.
  std::stable_sort(due.begin(), due.end(), [](auto* a, auto* b) { return a->load_due_ < b->load_due_; });
  for (AdObject* object : due) {
    bool filled = object->load_failure_.empty();
    object->state_ = filled ? AdObject::State::Loaded : AdObject::State::Failed;
    queue(*object, filled ? Event::Loaded : Event::FailedToLoad, object->load_failure_);
  }

  // Checked once, before delivery, so an advert shown by a handler below is not closed
  // automatically before the next tick, even with an auto-close time of 0.
  if (shown_ && settings_.auto_close_seconds && now_ - shown_->shown_at >= *settings_.auto_close_seconds)
    close_shown("auto");

  // Handlers may cause new events (a show from a loaded handler); those go out in this same tick.
  while (!pending_.empty()) {
    auto batch = std::move(pending_);
    pending_.clear();
    for (const auto& pending : batch) deliver(pending);
  }
}

void NetworkCore::deliver(const Pending& pending) {
  auto find = [&]() -> AdObject* {
    auto it = live_.find(pending.object);
    return it == live_.end() ? nullptr : it->second;
  };
  AdObject* object = find();
  if (!object) return;  // destroyed before its event came due

  // Indexed by the value of Event, so the order must match the enum's.
  static constexpr const char* kNames[] = {"loaded", "failed_to_load",     "opening", "started", "rewarded",
                                           "closed", "leaving_application"};
  nlohmann::json line{{"event", kNames[static_cast<int>(pending.event)]},
                      {"kind", to_string(object->kind())},
                      {"unit", object->unit_id()},
                      {"object", object->id()}};
  if (pending.event == Event::FailedToLoad) line["message"] = pending.message;
  if (pending.event == Event::Rewarded) line["reward"] = {{"type", kRewardType}, {"amount", kRewardAmount}};
  record(std::move(line));

  // Each handler may destroy the object; the rest are skipped once it is gone.
  auto run = [&](const auto& handlers, auto&&... args) {
    for (const auto& handler : handlers) {
      if (!find()) return;
      handler(args...);
    }
  };
  auto* rewarded = object->kind() == AdKind::RewardedVideo ? static_cast<RewardedVideoAd*>(object) : nullptr;
  switch (pending.event) {
    case Event::Loaded:
      return run(object->on_loaded.handlers());
    case Event::FailedToLoad:
      return run(object->on_failed_to_load.handlers(), pending.message);
    case Event::Opening:
      return run(object->on_opening.handlers());
    case Event::Started:
      if (rewarded) run(rewarded->on_started.handlers());
      return;
    case Event::Rewarded:
      if (rewarded) run(rewarded->on_rewarded.handlers(), std::string(kRewardType), kRewardAmount);
      return;
    case Event::Closed:
      return run(object->on_closed.handlers());
    case Event::LeavingApplication:
      return run(object->on_leaving_application.handlers());
  }
}

std::vector<VisibleBanner> NetworkCore::visible_banners() const {
  std::vector<VisibleBanner> out;
  for (const auto& [id, object] : live_) {
    if (object->kind() != AdKind::Banner || object->state() != AdObject::State::Loaded) continue;
    // Among the advert classes only BannerView passes AdKind::Banner to its base, which is what
    // makes this cast valid.
    const auto& banner = static_cast<const BannerView&>(*object);
    out.push_back({banner.unit_id(), id, banner.size(), banner.position()});
  }
  return out;
}

}  // namespace pkg::detail
