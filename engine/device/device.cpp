/*
 * Gives the game its view of the machine and takes a few requests back. Memory size and
 * operating-system text are read once, in the constructor, and kept in fields that the setters
 * replace; reachability is worked out again from the interface list on each call unless a forced
 * value is set. A link goes through link_refusal(), is recorded, and then reaches the opener if
 * one is installed. Quit and keep-awake are flags that are only stored and returned here.
 */
#include "engine/device/device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <map>

#include "engine/base/one_line.h"
#include "engine/device/link_check.h"
#include "engine/device/link_opener.h"

namespace engine {
namespace {

int read_memory_mb() {
  constexpr std::int64_t kMiB = 1024 * 1024;
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  // Widened to 64 bits before multiplying, because a 32-bit long would overflow at 4 GiB. For
  // example, 4194304 pages of 4096 bytes give 16384 MB.
  if (pages > 0 && page_size > 0) return static_cast<int>(std::int64_t{pages} * page_size / kMiB);
  std::ifstream meminfo("/proc/meminfo");
  std::string field;
  std::int64_t kib = 0;
  // Each pass takes a label and its number; the ignore() below drops the unit, so the next read
  // starts at a label. The loop ends at the first line that does not fit this shape.
  while (meminfo >> field >> kib) {
    if (field == "MemTotal:") return static_cast<int>(kib / 1024);
    meminfo.ignore(256, '\n');
  }
  return 0;
}

std::string read_operating_system() {
  utsname u{};
  if (uname(&u) != 0) return "Unknown";
  // "6.1.0-18-amd64" -> "6.1.0": the distribution's build tag adds nothing and its dashes would read
  // as the separator that OS-description parsers look for.
  std::string release = u.release;
  // When the release is all digits and dots, the search gives npos and substr keeps the whole
  // text.
  release = release.substr(0, release.find_first_not_of("0123456789."));
  return std::string(u.sysname) + " " + release + " " + u.machine;
}

}  // namespace

std::string_view platform_name(Platform platform) {
  switch (platform) {
    case Platform::Android:
      return "android";
    case Platform::IPhone:
      return "iphone";
    case Platform::Desktop:
      return "desktop";
  }
  return "desktop";
}

// Compares against platform_name(), so the spellings live in one place. The match is exact:
// "Android" gives nullopt.
std::optional<Platform> parse_platform(std::string_view name) {
  for (Platform p : {Platform::Android, Platform::IPhone, Platform::Desktop}) {
    if (platform_name(p) == name) return p;
  }
  return std::nullopt;
}

std::string_view reachability_name(Reachability reachability) {
  switch (reachability) {
    case Reachability::offline:
      return "offline";
    case Reachability::mobile_data:
      return "mobile_data";
    case Reachability::local_network:
      return "local_network";
  }
  return "offline";
}

// Never answers mobile_data; that value can only come from set_reachability().
Reachability classify_reachability(const std::vector<NetworkInterface>& interfaces) {
  for (const NetworkInterface& i : interfaces) {
    if (i.up && !i.loopback && i.has_ip_address) return Reachability::local_network;
  }
  return Reachability::offline;
}

std::vector<NetworkInterface> list_network_interfaces() {
  ifaddrs* head = nullptr;
  if (getifaddrs(&head) != 0) return {};
  // getifaddrs lists one entry per address; fold them into one record per interface.
  std::map<std::string, NetworkInterface> by_name;
  for (const ifaddrs* a = head; a != nullptr; a = a->ifa_next) {
    NetworkInterface& i = by_name[a->ifa_name];
    i.name = a->ifa_name;
    // IFF_UP alone only says the interface is enabled; IFF_RUNNING is also needed, so an unplugged
    // cable does not count as a connection.
    i.up = (a->ifa_flags & IFF_UP) != 0 && (a->ifa_flags & IFF_RUNNING) != 0;
    i.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
    // ifa_addr may be null, and some entries carry a non-IP address. The flag is only ever set, so
    // such an entry cannot clear what an earlier one found.
    if (a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6)) {
      i.has_ip_address = true;
    }
  }
  freeifaddrs(head);
  std::vector<NetworkInterface> out;
  for (auto& [name, i] : by_name) out.push_back(std::move(i));
  return out;
}

Device::Device(LogFn log)
    : log_(std::move(log)), memory_mb_(read_memory_mb()), operating_system_(read_operating_system()) {
  // The parameter hides the log() method and has already been moved from, hence this->log.
  if (memory_mb_ <= 0) this->log("device: could not read the system memory size; reporting 0 MB");
}

// Defined here because the header only forward-declares LinkOpener, and deleting through the
// unique_ptr needs the complete type.
Device::~Device() = default;

int Device::memory_mb() const { return memory_mb_; }

bool Device::set_memory_mb(int mb) {
  if (mb < 0) {
    log("device: refused memory size " + std::to_string(mb) + " MB; it must be 0 or more");
    return false;
  }
  memory_mb_ = mb;
  return true;
}

const std::string& Device::operating_system() const { return operating_system_; }

void Device::set_operating_system(std::string text) { operating_system_ = std::move(text); }

Reachability Device::reachability() const {
  return forced_reachability_ ? *forced_reachability_ : classify_reachability(list_network_interfaces());
}

void Device::set_reachability(std::optional<Reachability> forced) { forced_reachability_ = forced; }

Platform Device::platform() const { return platform_; }

void Device::set_platform(Platform platform) { platform_ = platform; }

void Device::set_keep_screen_awake(bool awake) { keep_screen_awake_ = awake; }

bool Device::keep_screen_awake() const { return keep_screen_awake_; }

bool Device::open_link(std::string_view url) {
  if (const auto why = link_refusal(url)) {
    // A refused link may be long; the line shows its start.
    const bool long_link = url.size() > 200;
    log("device: refused to open link \"" + one_line(url.substr(0, 200)) + (long_link ? "..." : "") +
        "\": " + *why);
    return false;
  }
  // Recorded before the launch, so a link whose opener fails stays in the list, and a repeated
  // link appears again.
  links_opened_.emplace_back(url);
  if (!opener_) return true;
  if (const auto failure = opener_->open(links_opened_.back())) {
    log("device: link " + links_opened_.back() + " was not opened: " + *failure);
    return false;
  }
  return true;
}

const std::vector<std::string>& Device::links_opened() const { return links_opened_; }

void Device::set_link_opener(std::unique_ptr<LinkOpener> opener) { opener_ = std::move(opener); }

void Device::quit() { quit_requested_ = true; }

bool Device::quit_requested() const { return quit_requested_; }

void Device::log(std::string line) const {
  // Calling an empty std::function would throw, so without a log function lines are dropped.
  if (log_) log_(std::move(line));
}

}  // namespace engine
