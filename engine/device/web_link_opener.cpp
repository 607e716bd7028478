#include "engine/device/web_link_opener.h"

#include "engine/device/link_check.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

// The browser parses the address once more and opens only what it reads as http or https itself, so a
// link that the two parsers see differently cannot slip through. "noopener": the new page gets no
// reference back to the game's window. window.open returns null under "noopener" even when the tab opened,
// so only a thrown error counts as refused.
// clang-format off
EM_JS(int, mallcart_open_tab, (const char* url), {
  try {
    const text = UTF8ToString(url);
    const parsed = new URL(text);
    if (parsed.protocol !== "http:" && parsed.protocol !== "https:") return 0;
    window.open(parsed.href, "_blank", "noopener");
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on
#endif

namespace engine {

WebLinkOpener::WebLinkOpener(OpenTab open_tab) : open_tab_(std::move(open_tab)) {
#ifdef __EMSCRIPTEN__
  if (!open_tab_) open_tab_ = [](const std::string& url) { return mallcart_open_tab(url.c_str()) != 0; };
#endif
}

std::optional<std::string> WebLinkOpener::open(const std::string& url) {
  if (auto why = link_refusal(url)) return "refused: " + *why;
  if (!open_tab_) return "there is no browser to open it in";
  if (!open_tab_(url)) return "the browser did not open it";
  return std::nullopt;
}

}  // namespace engine
