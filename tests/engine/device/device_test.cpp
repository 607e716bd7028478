/*
 * Checks which links a Device will open, how they reach the desktop and web openers, and what the
 * device queries answer. One table of URLs is run both through a Device with no opener and through
 * one with a web opener, so the two paths must agree on what passes. The desktop opener starts a
 * real child process, a shell script in a temporary directory, and the test reads what the script
 * wrote once wait_all has returned. Devices under test report through a callback that fills a
 * vector, which lets the tests count log lines as well as results.
 */
#include "engine/device/device.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/device/desktop_link_opener.h"
#include "engine/device/web_link_opener.h"

namespace {

namespace fs = std::filesystem;
using engine::Device;
using engine::Platform;
using engine::Reachability;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::SizeIs;

struct LinkCase {
  const char* url;
  bool accepted;
};

const LinkCase kLinks[] = {
    {"http://example.com", true},
    {"https://example.com/store/apps/details?id=com.example.cart&hl=en", true},
    {"HTTPS://Example.COM:8443/path#frag", true},
    {"https://[::1]:8080/x", true},
    {"https://example.com/a%20b", true},
    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"ftp://example.com/file", false},
    {"https://example.com/; rm -rf ~", false},
    {"; rm -rf ~", false},
    {"https://example.com/`reboot`", false},
    {"https://example.com/\"$(id)\"", false},
    {"https://example.com/a|b", false},
    {"", false},
    {"https://", false},
    {"https:///path", false},
    {"https://:443/", false},
    {"https://user@evil.example/", false},
    {"https://example.com/a\nb", false},
    {"https://example.com/a\tb", false},
    {"https://exa mple.com", false},
    {"https://ex\xc3\xa4mple.com", false},
    {"//example.com/x", false},
    {"example.com", false},
    {"/relative/path", false},
    {"https://example.com:99999/", false},
    {"https://example.com:/", false},
    {"https://example.com/%zz", false},
    {"https://example.com/%4", false},
    {"https://-example.com/", false},
    {"https://[::1/", false},
};

TEST(DeviceLinks, OnlyAbsoluteHttpLinksWithAHostAreAcceptedAndRecorded) {
  std::vector<std::string> log;
  // The callback holds a reference to log, so log is declared first and outlives the device.
  Device device([&log](std::string line) { log.push_back(std::move(line)); });
  std::vector<std::string> expected_recorded;
  for (const LinkCase& c : kLinks) {
    SCOPED_TRACE(c.url);
    // Counting from here, row by row, shows that a refusal adds exactly one line and an accepted
    // link adds none; a total at the end could hide one error behind another.
    const std::size_t lines_before = log.size();
    EXPECT_EQ(engine::link_refusal(c.url).has_value(), !c.accepted);
    EXPECT_EQ(device.open_link(c.url), c.accepted);
    if (c.accepted) {
      expected_recorded.emplace_back(c.url);
      EXPECT_EQ(log.size(), lines_before);
    } else {
      ASSERT_EQ(log.size(), lines_before + 1);
      EXPECT_THAT(log.back(), HasSubstr("refused"));
      // The "a\nb" row would split its own log entry in two if the link were quoted raw, so the
      // message may hold no newline.
      EXPECT_EQ(log.back().find('\n'), std::string::npos);
    }
  }
  // Comparing whole vectors also checks order and repeats, and that no refused link was recorded.
  EXPECT_EQ(device.links_opened(), expected_recorded);
}

class DesktopLinkOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so it needs this writable string, and dir_ is taken
    // from it only afterwards.
    std::string templ = (fs::temp_directory_path() / "mallcart-device-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A stand-in opener that writes its argument count, first argument and whether descriptor `fd` of the
  // parent reached it.
  fs::path write_recorder(int fd) {
    const fs::path script = dir_ / "opener";
    // The temporary stream closes the script at the end of this statement. That matters because
    // Linux will not execute a file that is still open for writing. The script writes its findings
    // beside itself, as "opener.out".
    std::ofstream(script) << "#!/bin/sh\n"
                          << "if [ -e /proc/$$/fd/" << fd << " ]; then leaked=yes; else leaked=no; fi\n"
                          << "printf '%s\\n' \"$#\" \"$1\" \"$leaked\" > \"$0.out\"\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
  }

  static std::string read_file(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir_;
};

TEST_F(DesktopLinkOpenerTest, LinkReachesTheOpenerAsOneUntouchedArgumentWithoutOurDescriptors) {
  const int inheritable = ::open("/dev/null", O_RDONLY);  // deliberately without close-on-exec
  // Descriptors 0 to 2 are the standard streams, which a child normally has anyway, so finding one
  // of those would prove nothing. A failed open, -1, stops here too.
  ASSERT_GE(inheritable, 3);
  const fs::path script = write_recorder(inheritable);
  // A shell anywhere on the way would cut this at ";" and "&", run "$(id)" and strip the quotes,
  // so the comparison below would fail.
  const std::string url = "https://example.com/a;b&c=$(id)'x'*";
  engine::DesktopLinkOpener opener(script.string());
  ASSERT_FALSE(opener.open(url).has_value());
  // The script writes its file in another process; reading before it has ended could find the file
  // absent or half written.
  opener.wait_all();
  ::close(inheritable);
  // The three lines are the argument count, the link itself, and "no" for the descriptor not
  // having reached the child.
  EXPECT_EQ(read_file(script.string() + ".out"), "1\n" + url + "\nno\n");
}

TEST(DeviceLinks, OpenerThatCannotStartIsLoggedAndReportedAsFailure) {
  std::vector<std::string> log;
  Device device([&log](std::string line) { log.push_back(std::move(line)); });
  device.set_link_opener(std::make_unique<engine::DesktopLinkOpener>("/nonexistent/mallcart-opener"));
  EXPECT_FALSE(device.open_link("https://example.com/"));
  ASSERT_THAT(log, SizeIs(1));
  EXPECT_THAT(log[0], HasSubstr("https://example.com/"));
  // An accepted link is recorded even when its opener fails, so links_opened lists what was asked
  // for, not what succeeded.
  EXPECT_THAT(device.links_opened(), ElementsAre("https://example.com/"));

  device.set_link_opener(nullptr);  // headless again: only recorded
  EXPECT_TRUE(device.open_link("https://example.com/2"));
  EXPECT_THAT(log, SizeIs(1));
}

// The web build's tabs get exactly the links the desktop opener would start, each once and untouched; a tab
// the browser refused is a failed open, as a desktop opener that did not start.
TEST(DeviceLinks, WebTabsOpenOnlyAcceptedLinksAndATabRefusedIsAFailure) {
  std::vector<std::string> tabs;
  bool browser_opens = true;
  std::vector<std::string> log;
  Device device([&log](std::string line) { log.push_back(std::move(line)); });
  // The lambda refers to tabs and browser_opens, so changing browser_opens further down alters the
  // answer of the opener already installed.
  device.set_link_opener(std::make_unique<engine::WebLinkOpener>([&](const std::string& url) {
    tabs.push_back(url);
    return browser_opens;
  }));
  std::vector<std::string> expected;
  for (const LinkCase& c : kLinks) {
    EXPECT_EQ(device.open_link(c.url), c.accepted) << c.url;
    if (c.accepted) expected.emplace_back(c.url);
  }
  EXPECT_EQ(tabs, expected);
  // Straight to the opener, past the Device, a refused scheme still never reaches the browser.
  engine::WebLinkOpener direct([&](const std::string& url) {
    tabs.push_back(url);
    return true;
  });
  // None of these may reach the callback: three carry other schemes and the last is a relative
  // name. The unchanged tabs list below proves it.
  for (const char* url : {"javascript:alert(1)", "data:text/html,x", "file:///etc/passwd", "index.html"})
    EXPECT_TRUE(direct.open(url).has_value()) << url;
  EXPECT_EQ(tabs, expected);

  browser_opens = false;
  // The refused rows of the table have already logged lines, so the log is emptied before counting
  // the one for the blocked tab.
  log.clear();
  EXPECT_FALSE(device.open_link("https://example.com/blocked"));
  ASSERT_THAT(log, SizeIs(1));
  EXPECT_THAT(log[0], HasSubstr("https://example.com/blocked"));
  // Built without a browser, nothing can open a tab, and it says so rather than claiming it did.
#ifndef __EMSCRIPTEN__
  EXPECT_TRUE(engine::WebLinkOpener().open("https://example.com/").has_value());
#endif
}

TEST(DeviceQueries, RealMemoryAndOperatingSystemComeFromTheMachine) {
  Device device;
  EXPECT_GT(device.memory_mb(), 0);
  // This expectation ties the test to a Linux host.
  EXPECT_THAT(device.operating_system(), ::testing::StartsWith("Linux "));
  EXPECT_EQ(device.platform(), Platform::Desktop);
}

TEST(DeviceQueries, OverridesReplaceTheMachineValues) {
  std::vector<std::string> log;
  Device device([&log](std::string line) { log.push_back(std::move(line)); });
  ASSERT_TRUE(device.set_memory_mb(1024));
  EXPECT_EQ(device.memory_mb(), 1024);
  EXPECT_TRUE(device.set_memory_mb(0));
  // Zero is a valid amount but a negative one is not: the call returns false, logs one line and
  // leaves the 0 in place. The single log line also shows that the two accepted values logged
  // nothing.
  EXPECT_FALSE(device.set_memory_mb(-1));
  EXPECT_EQ(device.memory_mb(), 0);
  EXPECT_THAT(log, SizeIs(1));

  device.set_platform(Platform::Android);
  EXPECT_EQ(device.platform(), Platform::Android);
  device.set_operating_system("Android OS 11 / API-30 (RP1A.200720.012)");
  EXPECT_EQ(device.operating_system(), "Android OS 11 / API-30 (RP1A.200720.012)");
  device.set_reachability(Reachability::mobile_data);
  EXPECT_EQ(device.reachability(), Reachability::mobile_data);
  device.set_reachability(Reachability::offline);
  EXPECT_EQ(device.reachability(), Reachability::offline);
}

// Names match exactly: "Android" fails on its capital letter and "desktop " on its trailing space,
// while the three names from platform_name parse back to their own values.
TEST(DeviceQueries, PlatformNamesParseBackAndNothingElseDoes) {
  for (Platform p : {Platform::Android, Platform::IPhone, Platform::Desktop}) {
    EXPECT_EQ(engine::parse_platform(engine::platform_name(p)), p);
  }
  EXPECT_EQ(engine::platform_name(Platform::IPhone), "iphone");
  for (const char* bad : {"", "Android", "ios", "desktop ", "windows"}) {
    EXPECT_FALSE(engine::parse_platform(bad).has_value()) << bad;
  }
}

TEST(DeviceQueries, OnlyAnAddressedInterfaceOtherThanLoopbackCountsAsLocalArea) {
  using I = engine::NetworkInterface;
  struct Row {
    const char* what;
    std::vector<I> interfaces;
    Reachability expected;
  };
  // The three flags are up, loopback and has an address, in that order. Only an interface with
  // true, false, true counts: eth0 in the last row passes, while in "ethernet down" it has an
  // address but is not up.
  const Row rows[] = {
      {"none", {}, Reachability::offline},
      {"loopback only", {I{"lo", true, true, true}}, Reachability::offline},
      {"ethernet down", {I{"lo", true, true, true}, I{"eth0", false, false, true}}, Reachability::offline},
      {"up without address", {I{"wlan0", true, false, false}}, Reachability::offline},
      {"ethernet up", {I{"lo", true, true, true}, I{"eth0", true, false, true}}, Reachability::local_network},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(engine::classify_reachability(r.interfaces), r.expected) << r.what;
  }
  EXPECT_EQ(engine::reachability_name(Reachability::local_network), "local_network");
}

}  // namespace
