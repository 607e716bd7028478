#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "packages/adnet/ad_event.h"

namespace pkg {

namespace detail {
class NetworkCore;
}

enum class AdKind { Interstitial, Banner, RewardedVideo };
const char* to_string(AdKind kind);

// What a load asks the network for. A default request carries no keywords, targeting or extras.
struct AdRequest {
  std::vector<std::string> keywords;
};

// One advert object of the network: created for a unit id, loaded with a request, reporting its events.
// Objects are owned by the caller (interstitials, banners) or by the network (the rewarded video); calls on
// an object whose network is gone do nothing and report "not loaded".
class AdObject {
 public:
  enum class State { Idle, Loading, Loaded, Failed, Showing, Used, Destroyed };

  virtual ~AdObject();
  AdObject(const AdObject&) = delete;
  AdObject& operator=(const AdObject&) = delete;

  AdKind kind() const { return kind_; }
  const std::string& unit_id() const { return unit_id_; }
  std::uint64_t id() const { return id_; }
  State state() const { return state_; }

  bool is_loaded() const;
  // Frees the object on the network: a pending load never reports and a shown advert leaves the screen
  // without a closed event. Calling it again does nothing.
  void destroy();

  AdEvent<> on_loaded;
  AdEvent<const std::string&> on_failed_to_load;  // the network's message, e.g. "No fill"
  AdEvent<> on_opening;
  AdEvent<> on_closed;
  AdEvent<> on_leaving_application;

 protected:
  AdObject(const std::shared_ptr<detail::NetworkCore>& core, AdKind kind, std::string unit_id);
  // Starts a load; its loaded or failed event follows after the network's latency. Reloading is allowed in
  // every state but while the advert is on screen.
  void start_load(const AdRequest& request);
  // Puts a loaded advert on screen; anything else is logged and ignored.
  void show_on_screen();
  void set_unit_id(std::string unit_id) { unit_id_ = std::move(unit_id); }

 private:
  friend class detail::NetworkCore;

  std::weak_ptr<detail::NetworkCore> core_;
  AdKind kind_;
  std::string unit_id_;
  std::uint64_t id_ = 0;
  State state_ = State::Idle;
  double load_due_ = 0;       // real time at which the pending load reports
  std::string load_failure_;  // empty when the pending load will fill
};

}  // namespace pkg
