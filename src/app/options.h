#pragma once
// The `busline` command line.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace busline {

struct AppOptions {
  bool headless = false;
  std::filesystem::path data_dir;  // where progress.db lives
  std::optional<double> seconds;   // stop after this much game time, running unpaced
};

// Either options to run with, or an exit code with what to print (help, version, or an error).
struct ParsedCommandLine {
  std::optional<AppOptions> options;
  int exit_code = 0;
  std::string out;  // for stdout
  std::string err;  // for stderr
};

ParsedCommandLine parse_command_line(const std::vector<std::string>& args);

}  // namespace busline
