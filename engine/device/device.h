#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class LinkOpener;

enum class Reachability { offline, mobile_data, local_network };
enum class Platform { Android, IPhone, Desktop };

// "android", "iphone", "desktop": the spelling of the --platform flag and of reports.
std::string_view platform_name(Platform platform);
std::optional<Platform> parse_platform(std::string_view name);
// "offline", "mobile_data", "local_network".
std::string_view reachability_name(Reachability reachability);

// One network interface as the reachability test sees it.
struct NetworkInterface {
  std::string name;
  bool up = false;
  bool loopback = false;
  bool has_ip_address = false;  // an IPv4 or IPv6 address is assigned
};
// A desktop has no carrier network: any interface that is up, not loopback and addressed counts as a
// local-area connection.
Reachability classify_reachability(const std::vector<NetworkInterface>& interfaces);
// The machine's interfaces (getifaddrs); empty when they cannot be listed.
std::vector<NetworkInterface> list_network_interfaces();

// Device and application services the game asks of the platform. Registered as a world service;
// main thread only. Real values come from the OS; the command line may override memory, platform,
// operating-system text and reachability so runs can play out other devices.
class Device {
 public:
  using LogFn = std::function<void(std::string)>;

  explicit Device(LogFn log = {});
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Total system memory in MB (whole MB, rounded down). Read once from the OS at construction.
  int memory_mb() const;
  // --memory-mb: [Limit: >= 0]. A negative value is refused (logged, returns false).
  bool set_memory_mb(int mb);

  // e.g. "Linux 6.1.0 x86_64": kernel name, numeric kernel release, machine.
  const std::string& operating_system() const;
  void set_operating_system(std::string text);

  // Live on every call unless overridden.
  Reachability reachability() const;
  void set_reachability(std::optional<Reachability> forced);

  Platform platform() const;  // Desktop unless set
  void set_platform(Platform platform);

  void set_keep_screen_awake(bool awake);
  bool keep_screen_awake() const;

  // Refuses (log line, false) anything link_refusal() rejects. An accepted link is recorded; when links
  // are launched it is also handed to the desktop opener, and a failed start is logged and returns false.
  bool open_link(std::string_view url);
  const std::vector<std::string>& links_opened() const;
  // Where accepted links go: windowed runs hand them to the desktop's opener program, the web build to
  // the browser's tabs; headless runs, and nullptr, only record them.
  void set_link_opener(std::unique_ptr<LinkOpener> opener);

  void quit();
  bool quit_requested() const;

  void log(std::string line) const;

 private:
  LogFn log_;
  int memory_mb_ = 0;
  std::string operating_system_;
  std::optional<Reachability> forced_reachability_;
  Platform platform_ = Platform::Desktop;
  bool keep_screen_awake_ = false;
  bool quit_requested_ = false;
  std::vector<std::string> links_opened_;
  std::unique_ptr<LinkOpener> opener_;
};

}  // namespace engine
