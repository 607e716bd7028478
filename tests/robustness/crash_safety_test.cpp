// The autopilot plays from a fresh data directory and is killed with SIGKILL at random moments; after every
// kill the saved progress must open cleanly and hold every write the game had finished. The store reports
// its writes through --trace-writes (a pipe), so the test knows which writes completed before each kill.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/store/settings_store.h"
#include "game/core/saved_keys.h"
#include "tests/robustness/mallcart_child.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Keys = std::map<std::string, std::int32_t>;

constexpr int kKills = 200;
// Children at once, each with its own data directory kept across its restarts.
constexpr int kLanes = 4;

// Every key the game writes: the main flow, the vehicle unlock keys and the template flow.
std::set<std::string> game_keys() {
  std::set<std::string> keys;
  for (auto k : {game::keys::kGameEconomy, game::keys::kLevelNumber, game::keys::kVehicleNumber,
                 game::keys::kUnlockLevels, game::keys::kIsFirstTime, game::keys::kCurrentLevel,
                 game::keys::kUnlockedLevels})
    keys.emplace(k);
  for (auto k : game::keys::kVehicleUnlockKeys) keys.emplace(k);
  // The best times of each level and cart, spelled as the saves spell them.
  for (int level = 1; level <= game::kMainLevelCount; ++level)
    for (int cart = 1; cart <= static_cast<int>(std::size(game::keys::kVehicleUnlockKeys)); ++cart)
      for (const char* kind : {"BestTime", "BestStars"})
        keys.emplace(std::string(kind) + "_L" + std::to_string(level) + "_V" + std::to_string(cart));
  return keys;
}

struct TraceLine {
  std::string stage;  // "begin", "done" or "failed"
  std::string key;
  std::int32_t value = 0;
  bool purchase = false;
};

// `begin "GameEconomy" 3000 purchase`; nullopt for anything else.
std::optional<TraceLine> parse_trace_line(const std::string& line) {
  TraceLine t;
  const auto space = line.find(' ');
  if (space == std::string::npos || line.size() < space + 2 || line[space + 1] != '"') return std::nullopt;
  t.stage = line.substr(0, space);
  std::size_t i = space + 2;
  for (; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) ++i;  // game keys are plain; keep the escaped byte as is
    t.key += line[i];
  }
  if (i >= line.size()) return std::nullopt;
  std::istringstream rest(line.substr(i + 1));
  std::string mark;
  if (!(rest >> t.value)) return std::nullopt;
  if (rest >> mark) {
    if (mark != "purchase") return std::nullopt;
    t.purchase = true;
  }
  return t;
}

// How one restart ends: after a random wall-clock delay, or the moment the n-th trace line arrives (which
// lands kills right after, and sometimes inside, the writes whatever the machine's speed).
struct Kill {
  int lane = 0;
  double delay_seconds = 0;  // the kill moment, or the last resort when `after_line` never comes
  int after_line = 0;        // 0: by delay
  bool shop = false;         // instead of the autoplay, a script that buys carts 2 to 4 with the saved coins
  std::string describe() const {
    return std::string(shop ? "shopping, " : "") + (after_line
                                                        ? "at trace line " + std::to_string(after_line)
                                                        : "after " + std::to_string(delay_seconds) + " s");
  }
};

// Main menu, vehicle screen, then for each cart: page to it, buy, confirm, and wait for the screen to reload.
// A cart that is open or too dear just leaves a press with nothing to do.
constexpr const char* kShoppingScript = R"([
  {"wait_active": "Canvas/Menu/PlayBtn", "timeout": 30}, {"after": 0.3, "press": "Canvas/Menu/PlayBtn"},
  {"wait_active": "Canvas/SelectBtn", "timeout": 30}, {"after": 0.3, "press": "Canvas/RightArrow"},
  {"after": 0.3, "press": "Canvas/BuyBtn"}, {"wait_active": "DialogCanvas/BuyConfirmationDg", "timeout": 5},
  {"after": 0.3, "press": "DialogCanvas/BuyConfirmationDg/Box/UnlockBtn"},
  {"after": 1.0, "wait_active": "Canvas/SelectBtn", "timeout": 30},
  {"after": 0.3, "press": "Canvas/RightArrow"}, {"after": 0.3, "press": "Canvas/RightArrow"},
  {"after": 0.3, "press": "Canvas/BuyBtn"}, {"wait_active": "DialogCanvas/BuyConfirmationDg", "timeout": 5},
  {"after": 0.3, "press": "DialogCanvas/BuyConfirmationDg/Box/UnlockBtn"},
  {"after": 1.0, "wait_active": "Canvas/SelectBtn", "timeout": 30},
  {"after": 0.3, "press": "Canvas/RightArrow"}, {"after": 0.3, "press": "Canvas/RightArrow"},
  {"after": 0.3, "press": "Canvas/RightArrow"},
  {"after": 0.3, "press": "Canvas/BuyBtn"}, {"wait_active": "DialogCanvas/BuyConfirmationDg", "timeout": 5},
  {"after": 0.3, "press": "DialogCanvas/BuyConfirmationDg/Box/UnlockBtn"}
])";

std::vector<Kill> plan_kills(std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> delay(0.05, 1.5);
  std::uniform_int_distribution<int> line(1, 24);
  std::vector<Kill> kills;
  for (int i = 0; i < kKills; ++i) {
    Kill k;
    k.lane = i % kLanes;
    k.shop = rng() % 8 == 0;
    if (rng() % 3 == 0) {
      k.after_line = line(rng);
      k.delay_seconds = 8.0;  // a shopping run may end its script with fewer lines
    } else {
      k.delay_seconds = delay(rng);
    }
    kills.push_back(k);
  }
  return kills;
}

std::uint64_t test_seed() {
  if (const char* s = std::getenv("MALLCART_CRASH_SEED"); s && *s) return std::strtoull(s, nullptr, 10);
  return std::random_device{}() ^ static_cast<std::uint64_t>(Clock::now().time_since_epoch().count());
}

struct RunOutcome {
  int exit_code = -1;
  std::vector<TraceLine> lines;
  bool malformed_trace = false;
  std::string stderr_text;
};

// Starts one child, kills it as planned (unless it ends first) and collects its whole trace.
RunOutcome run_and_kill(const fs::path& dir, const Kill& kill, int restart) {
  RunOutcome out;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    out.stderr_text = "pipe failed";
    return out;
  }
  const fs::path err = dir / ("stderr-" + std::to_string(restart) + ".txt");
  std::vector<std::string> args = {"--headless", "--fps",          "20",
                                   "--seconds",  "100000",         "--data-dir",
                                   dir.string(), "--trace-writes", "/dev/fd/3"};
  if (kill.shop) {
    const fs::path script = dir / "shopping.json";
    if (!fs::exists(script)) std::ofstream(script) << kShoppingScript;
    args.insert(args.end(), {"--script", script.string()});
  } else {
    args.push_back("--autoplay");
  }
  const pid_t pid = robustness::spawn_mallcart(args, err, fds[1]);
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    out.stderr_text = "cannot start mallcart";
    return out;
  }
  const auto deadline = Clock::now() + std::chrono::duration<double>(kill.delay_seconds);
  std::string pending;
  int lines_seen = 0;
  bool killed = false;
  auto kill_now = [&] {
    if (!killed) ::kill(pid, SIGKILL);
    killed = true;
  };
  for (;;) {
    int timeout_ms = -1;
    if (!killed) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) kill_now();
      timeout_ms = killed ? -1 : static_cast<int>(left);
    }
    pollfd p{fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, timeout_ms);
    if (ready == 0) continue;
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    char buf[4096];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // every writer is gone: the child ended
    pending.append(buf, static_cast<std::size_t>(n));
    for (auto nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n')) {
      const std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      if (auto t = parse_trace_line(line)) {
        out.lines.push_back(*t);
      } else {
        out.malformed_trace = true;
      }
      if (kill.after_line && ++lines_seen >= kill.after_line) kill_now();
    }
  }
  close(fds[0]);
  if (!pending.empty()) out.malformed_trace = true;  // a line cut in half
  out.exit_code = robustness::wait_for(pid);
  out.stderr_text = robustness::read_file(err);
  fs::remove(err);
  return out;
}

struct LaneResult {
  std::vector<std::string> failures;
  int kills = 0;
  int ran_to_end = 0;
  int inside_a_write = 0;  // the last trace line was a begin: the kill came while SQLite was committing
  int writes_done = 0;
  int purchases = 0;
  std::int32_t best_unlock = 0;
};

// Values the key may hold after the kill: the last finished write, or any write begun after it (it may
// have reached the disk before the kill), or, with no finished write in this run, the value from before.
std::vector<std::optional<std::int32_t>> allowed_values(const std::string& key,
                                                        const std::vector<TraceLine>& lines,
                                                        const Keys& before) {
  std::vector<std::optional<std::int32_t>> allowed;
  auto b = before.find(key);
  allowed.push_back(b == before.end() ? std::nullopt : std::optional<std::int32_t>(b->second));
  for (const auto& t : lines) {
    if (t.key != key) continue;
    if (t.stage == "done") allowed = {t.value};
    if (t.stage == "begin") allowed.push_back(t.value);
  }
  return allowed;
}

std::string show(const std::optional<std::int32_t>& v) { return v ? std::to_string(*v) : "missing"; }

// The checks after one kill; returns the problems found.
std::vector<std::string> check_after_kill(const fs::path& dir, const RunOutcome& run, Keys& saved) {
  std::vector<std::string> problems;
  if (run.exit_code != 128 + SIGKILL && run.exit_code != 0)
    problems.push_back("mallcart ended with " + std::to_string(run.exit_code) + ": " + run.stderr_text);
  else if (!run.stderr_text.empty())
    problems.push_back("mallcart printed: " + run.stderr_text);
  if (run.malformed_trace) problems.push_back("the write trace has a line that is not one whole write");
  for (const auto& t : run.lines)
    if (t.stage == "failed") problems.push_back("the store could not commit \"" + t.key + "\"");

  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind("settings.corrupt-", 0) == 0)
      problems.push_back("the store was moved aside as " + entry.path().filename().string());

  std::vector<std::string> store_log;
  engine::SettingsStore store([&store_log](std::string line) { store_log.push_back(std::move(line)); });
  if (auto opened = store.open(dir / "settings.db"); !opened) {
    problems.push_back("the store does not open: " + opened.error().text());
    return problems;
  }
  for (const auto& line : store_log) problems.push_back("opening the store logged: " + line);
  Keys now;
  for (auto& [key, value] : store.all()) now[key] = value;
  store.close();

  static const std::set<std::string> known = game_keys();
  for (const auto& [key, value] : now)
    if (!known.count(key)) problems.push_back("the store holds \"" + key + "\", a key the game never writes");

  std::set<std::string> keys;
  for (const auto& [key, value] : now) keys.insert(key);
  for (const auto& [key, value] : saved) keys.insert(key);
  for (const auto& t : run.lines) keys.insert(t.key);
  for (const auto& key : keys) {
    const auto allowed = allowed_values(key, run.lines, saved);
    auto it = now.find(key);
    const bool present = it != now.end();
    // Compared by hand rather than as two optionals: GCC 12 at -O3 reports the value of an empty optional
    // built from the map lookup as maybe-uninitialised, though it is never read.
    const auto reads = [&](const std::optional<std::int32_t>& a) {
      return present ? a.has_value() && *a == it->second : !a.has_value();
    };
    if (std::none_of(allowed.begin(), allowed.end(), reads)) {
      std::string list;
      for (const auto& a : allowed) list += " " + show(a);
      problems.push_back("\"" + key + "\" reads " + (present ? std::to_string(it->second) : std::string("missing")) +
                         " after the kill; finished writes allow:" + list);
    }
  }

  // Coins only go down through a purchase: checked on every write the run began, in order.
  const std::string coins(game::keys::kGameEconomy);
  std::int32_t balance = saved.count(coins) ? saved[coins] : 0;
  for (const auto& t : run.lines) {
    if (t.key != coins || t.stage != "begin") continue;
    if (t.value < balance && !t.purchase)
      problems.push_back("coins fell from " + std::to_string(balance) + " to " + std::to_string(t.value) +
                         " without a purchase");
    balance = t.value;
  }
  // Paid for means owned: coins that went down must have bought a cart that was locked before this run.
  const std::int32_t coins_before = saved.count(coins) ? saved[coins] : 0;
  const std::int32_t coins_now = now.count(coins) ? now[coins] : 0;
  if (coins_now < coins_before) {
    bool bought = false;
    for (auto key : game::keys::kVehicleUnlockKeys) {
      const std::string k(key);
      bought = bought || ((!saved.count(k) || saved[k] == 0) && now.count(k) && now[k] != 0);
    }
    if (!bought)
      problems.push_back("coins fell from " + std::to_string(coins_before) + " to " +
                         std::to_string(coins_now) + " but no cart was unlocked");
  }
  // A record only ever gets faster.
  for (const auto& [key, value] : now)
    if (key.rfind("BestTime_", 0) == 0 && saved.count(key) && saved[key] > 0 && value > saved[key])
      problems.push_back(key + " went from " + std::to_string(saved[key]) + " ms to a slower " +
                         std::to_string(value));
  saved = std::move(now);
  return problems;
}

LaneResult run_lane(int lane, const std::vector<Kill>& kills, std::uint64_t seed) {
  LaneResult result;
  const fs::path dir = robustness::fresh_dir("crash-lane" + std::to_string(lane));
  Keys saved;
  for (std::size_t i = 0; i < kills.size(); ++i) {
    const Kill& kill = kills[i];
    if (kill.lane != lane) continue;
    const RunOutcome run = run_and_kill(dir, kill, static_cast<int>(i));
    ++result.kills;
    if (run.exit_code == 0) ++result.ran_to_end;
    if (!run.lines.empty() && run.lines.back().stage == "begin") ++result.inside_a_write;
    for (const auto& t : run.lines) {
      if (t.stage != "done") continue;
      ++result.writes_done;
      if (t.purchase) ++result.purchases;
    }
    for (auto& problem : check_after_kill(dir, run, saved))
      result.failures.push_back("seed " + std::to_string(seed) + ", kill " + std::to_string(i) + " (" +
                                kill.describe() + ", lane " + std::to_string(lane) + "): " + problem);
    const std::string unlock(game::keys::kUnlockLevels);
    if (saved.count(unlock)) result.best_unlock = std::max(result.best_unlock, saved[unlock]);
    if (!result.failures.empty()) break;  // the data dir is no longer a clean history
  }
  // MALLCART_KEEP_SCENARIOS keeps a failed lane's data dir for a look.
  if (result.failures.empty() || !std::getenv("MALLCART_KEEP_SCENARIOS")) {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  return result;
}

TEST(CrashSafety, ProgressSurvivesSigkillAtRandomMomentsOfTheAutoplay) {
  const std::uint64_t seed = test_seed();
  std::cout << "crash safety seed " << seed << " (replay with MALLCART_CRASH_SEED=" << seed << ")"
            << std::endl;
  const std::vector<Kill> kills = plan_kills(seed);

  std::vector<LaneResult> results(kLanes);
  std::vector<std::thread> lanes;
  for (int lane = 0; lane < kLanes; ++lane)
    lanes.emplace_back([&, lane] { results[lane] = run_lane(lane, kills, seed); });
  for (auto& t : lanes) t.join();

  LaneResult total;
  for (const auto& r : results) {
    for (const auto& f : r.failures) ADD_FAILURE() << f;
    total.kills += r.kills;
    total.ran_to_end += r.ran_to_end;
    total.inside_a_write += r.inside_a_write;
    total.writes_done += r.writes_done;
    total.purchases += r.purchases;
    total.best_unlock = std::max(total.best_unlock, r.best_unlock);
  }
  std::cout << "restarts " << total.kills << ", ended by themselves " << total.ran_to_end
            << ", killed inside a write " << total.inside_a_write << ", finished writes " << total.writes_done
            << ", purchases " << total.purchases << ", most levels open " << total.best_unlock << std::endl;
  // The kills at trace lines reach well past the first level's completion writes on any machine, so a run
  // that never got there means the autoplay or the trace stopped working and the checks above saw nothing.
  EXPECT_GE(total.best_unlock, 2) << "no level was completed across the restarts (seed " << seed << ")";
}

}  // namespace
