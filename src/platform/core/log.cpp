#include "platform/core/log.h"

#include <deque>
#include <iostream>
#include <mutex>

namespace bl {

std::string_view to_string(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

namespace {

constexpr std::size_t kKeptLines = 1 << 16;

// The background scene loader may log too, so the log is the one piece of the engine with a lock.
struct LogState {
  std::mutex mutex;
  std::deque<LogEntry> lines;
  std::size_t next_index = 0;
  bool echo = true;
};

LogState& state() {
  static LogState s;
  return s;
}

}  // namespace

namespace log {

void write(LogLevel level, std::string_view message) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  if (s.echo) std::cerr << '[' << to_string(level) << "] " << message << '\n';
  s.lines.push_back(LogEntry{s.next_index++, level, std::string(message)});
  if (s.lines.size() > kKeptLines) s.lines.pop_front();
}

void info(std::string_view message) { write(LogLevel::Info, message); }
void warning(std::string_view message) { write(LogLevel::Warning, message); }
void error(std::string_view message) { write(LogLevel::Error, message); }

void set_echo(bool echo) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.echo = echo;
}

std::size_t end_index() {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  return s.next_index;
}

std::vector<LogEntry> entries_since(std::size_t cursor) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  std::vector<LogEntry> out;
  for (const LogEntry& e : s.lines)
    if (e.index >= cursor) out.push_back(e);
  return out;
}

}  // namespace log
}  // namespace bl
