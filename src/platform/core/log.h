#pragma once
// The engine log: info, warning and error lines, echoed to stderr and kept in memory so that tests and
// scripts can read back what was written, with a cursor of their own. Every line is one line: what a
// message holds is written as `printable` gives it.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace bl {

enum class LogLevel { Info, Warning, Error };

std::string_view to_string(LogLevel level);

// A message as the log writes it: control characters (C0, DEL, C1) and the Unicode bidirectional
// controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) as escapes ("\n", "\x1b", "\u202e"),
// so that text quoted from outside (a link, a file name) can neither start a line of its own nor reorder or
// recolour the line it is in.
std::string printable(std::string_view message);

struct LogEntry {
  std::size_t index = 0;  // position in the whole run's log, never reused
  LogLevel level = LogLevel::Info;
  std::string message;
};

namespace log {

void info(std::string_view message);
void warning(std::string_view message);
void error(std::string_view message);
void write(LogLevel level, std::string_view message);

// A message with values in it: `info("level {} is not open", n)`. The format string is checked when the
// call is compiled. A float is written as "{:f}" to read as std::to_string wrote it (six decimals).
template <typename... Args>
void info(fmt::format_string<Args...> format, Args&&... args) {
  info(std::string_view(fmt::format(format, std::forward<Args>(args)...)));
}
template <typename... Args>
void warning(fmt::format_string<Args...> format, Args&&... args) {
  warning(std::string_view(fmt::format(format, std::forward<Args>(args)...)));
}
template <typename... Args>
void error(fmt::format_string<Args...> format, Args&&... args) {
  error(std::string_view(fmt::format(format, std::forward<Args>(args)...)));
}

// Echo to stderr is on by default; tests turn it off to keep their output readable.
void set_echo(bool echo);

// Index that the next line will get: a cursor for `entries_since`.
std::size_t end_index();

// Lines written at or after `cursor`, oldest first. The log keeps the most recent lines only (a long
// session would otherwise grow without bound); older ones are dropped from the front.
std::vector<LogEntry> entries_since(std::size_t cursor);

}  // namespace log
}  // namespace bl
