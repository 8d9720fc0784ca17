#pragma once
// Shared by the store and progress tests: scratch directories, file bytes, and the log read back.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.h"

namespace bl::test {

// A fresh directory under the system temp dir, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    do {
      path_ = base / ("busline-test-" + std::to_string(getpid()) + "-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_));
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The lines logged since it was made.
class LogCapture {
 public:
  LogCapture() : cursor_(log::end_index()) {}

  std::vector<LogEntry> all() const { return log::entries_since(cursor_); }

  std::vector<LogEntry> of(LogLevel level) const {
    std::vector<LogEntry> out = all();
    std::erase_if(out, [&](const LogEntry& e) { return e.level != level; });
    return out;
  }

 private:
  std::size_t cursor_;
};

}  // namespace bl::test
