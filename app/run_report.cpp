/*
 * Saves the runtime's report as JSON indented by two spaces, replacing what the file held; an
 * empty file name counts as success, so callers need no check of their own.
 */
#include "app/run_report.h"

#include <fstream>
#include <iostream>

#include "app/autopilot.h"
#include "app/game_runtime.h"

namespace app {

bool write_run_report(const GameRuntime& runtime, const Autopilot* autopilot) {
  const std::string& file = runtime.options().report_file;
  if (file.empty()) return true;
  std::ofstream out(file);
  if (!out) {
    std::cerr << "mallcart: cannot write the report to " << file << "\n";
    return false;
  }
  nlohmann::json report = runtime.report();
  if (autopilot) report["autopilot"] = autopilot->report();
  out << report.dump(2) << "\n";
  return true;
}

}  // namespace app
