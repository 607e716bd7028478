#pragma once
// Links of the web build: a new browser tab, with no handle back to the game's page ("noopener"), for
// http and https addresses only, as on the desktop. Anything else (javascript:, data:, file:, a relative
// address that would replace the game) never reaches the browser.
#include <functional>
#include <optional>
#include <string>

#include "engine/device/link_opener.h"

namespace engine {

class WebLinkOpener final : public LinkOpener {
 public:
  // Opens `url` in a new tab; false when the browser refused. Tests pass their own.
  using OpenTab = std::function<bool(const std::string& url)>;

  // Without `open_tab`: the browser's window.open in the web build; elsewhere there is no browser and
  // every link is reported as not opened.
  explicit WebLinkOpener(OpenTab open_tab = {});

  std::optional<std::string> open(const std::string& url) override;

 private:
  OpenTab open_tab_;
};

}  // namespace engine
