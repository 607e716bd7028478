#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace pkg {

// A list of handlers for one advert event. Handlers run on the main thread from AdNetwork::tick(), in the
// order they were added; add() returns a token that remove() takes.
template <typename... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;

  std::uint64_t add(Handler handler) {
    handlers_.emplace_back(++last_token_, std::move(handler));
    return last_token_;
  }
  void remove(std::uint64_t token) {
    std::erase_if(handlers_, [token](const auto& entry) { return entry.first == token; });
  }
  std::size_t size() const { return handlers_.size(); }

  // A copy, so that a handler may add, remove or destroy the advert while the others run.
  std::vector<Handler> handlers() const {
    std::vector<Handler> out;
    out.reserve(handlers_.size());
    for (const auto& entry : handlers_) out.push_back(entry.second);
    return out;
  }

 private:
  std::vector<std::pair<std::uint64_t, Handler>> handlers_;
  std::uint64_t last_token_ = 0;
};

}  // namespace pkg
