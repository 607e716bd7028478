#pragma once
// Where an accepted link goes: a desktop program, the browser's tabs. Device checks every link with
// link_refusal() before it reaches an opener.
#include <optional>
#include <string>

namespace engine {

class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  // nullopt once the link is on its way, otherwise why it was not opened.
  virtual std::optional<std::string> open(const std::string& url) = 0;
};

}  // namespace engine
