/*
 * Declares the state that AdNetwork and its adverts work on together. Adverts enter live_ through
 * attach() and leave it through detach(), and in between their calls and the network's meet in
 * now_, shown_ and pending_. Only tick() moves now_ and empties pending_.
 */
#pragma once

// Inside of the sandbox network, shared by AdNetwork and the advert objects; not for callers.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "packages/adnet/ad_network.h"

namespace pkg::detail {

class NetworkCore {
 public:
  NetworkCore(SandboxSettings settings, std::filesystem::path log_file, JsonlLog::LogFn log);

  // Advert object side.
  std::uint64_t attach(AdObject& object);
  void detach(AdObject& object);
  void load(AdObject& object, const AdRequest& request);
  void show(AdObject& object);
  void record_call(const char* call, const AdObject& object, nlohmann::json extra = nlohmann::json::object());

  // Network side.
  void initialize(std::function<void(const InitializationStatus&)> on_complete);
  void tick(double real_now);
  void close_shown(const char* by);
  void leave_application();
  const std::optional<ShownAdvert>& shown() const { return shown_; }
  std::vector<VisibleBanner> visible_banners() const;
  std::vector<nlohmann::json> lines() const { return log_.lines(); }
  void record(nlohmann::json line);

 private:
  // The values index the name table in deliver(), so a new event needs its name at the same place
  // there.
  enum class Event { Loaded, FailedToLoad, Opening, Started, Rewarded, Closed, LeavingApplication };
  struct Pending {
    // An id rather than a pointer: the object may be gone by the time the event is delivered.
    std::uint64_t object;
    Event event;
    std::string message;
  };

  void queue(const AdObject& object, Event event, std::string message = {});
  void deliver(const Pending& pending);
  bool draws_fill();

  SandboxSettings settings_;
  JsonlLog log_;
  std::mt19937_64 rng_;
  double now_ = 0;
  std::uint64_t last_id_ = 0;
  // Not owned; each advert takes itself out in destroy(), which its destructor also calls.
  std::map<std::uint64_t, AdObject*> live_;
  std::vector<Pending> pending_;
  std::vector<std::function<void(const InitializationStatus&)>> init_callbacks_;
  std::optional<ShownAdvert> shown_;
};

}  // namespace pkg::detail
