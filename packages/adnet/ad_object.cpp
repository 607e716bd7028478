/*
 * Passes an advert's calls to the network core through a weak pointer that is locked anew for each
 * call, so an advert may outlive its network.
 */
#include "packages/adnet/ad_object.h"

#include "packages/adnet/network_core.h"

namespace pkg {

const char* to_string(AdKind kind) {
  switch (kind) {
    case AdKind::Interstitial:
      return "interstitial";
    case AdKind::Banner:
      return "banner";
    case AdKind::RewardedVideo:
      return "rewarded_video";
  }
  return "unknown";
}

AdObject::AdObject(const std::shared_ptr<detail::NetworkCore>& core, AdKind kind, std::string unit_id)
    : core_(core), kind_(kind), unit_id_(std::move(unit_id)) {
  id_ = core->attach(*this);
}

AdObject::~AdObject() { destroy(); }

bool AdObject::is_loaded() const {
  auto core = core_.lock();
  bool loaded = core && state_ == State::Loaded;
  if (core) core->record_call("is_loaded", *this, {{"result", loaded}});
  return loaded;
}

void AdObject::destroy() {
  if (state_ == State::Destroyed) return;
  // Set before detaching, so the destructor's own call after an explicit destroy() returns at the
  // check above and the object is detached once.
  state_ = State::Destroyed;
  if (auto core = core_.lock()) core->detach(*this);
}

void AdObject::start_load(const AdRequest& request) {
  if (auto core = core_.lock(); core && state_ != State::Destroyed) core->load(*this, request);
}

void AdObject::show_on_screen() {
  if (auto core = core_.lock(); core && state_ != State::Destroyed) core->show(*this);
}

}  // namespace pkg
