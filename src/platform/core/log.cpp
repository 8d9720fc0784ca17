/*
 * Escapes each message into a single line, echoes it to stderr if echo is on, and appends it to a
 * bounded queue in memory. The level functions all go through write, which escapes before it takes
 * the lock. The queue, the line counter and the echo flag sit in one state object behind one
 * mutex. Indexes keep counting when old lines are dropped, so a reader's cursor stays meaningful.
 */
#include "platform/core/log.h"

#include <deque>
#include <iostream>
#include <mutex>

namespace bl {

std::string_view to_string(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

namespace {

constexpr std::size_t kKeptLines = 1 << 16;

// The code point of the C1 or bidirectional control whose UTF-8 starts at text[i], and its length in
// bytes; 0 when none starts there.
std::size_t unicode_control_at(std::string_view text, std::size_t i, unsigned& code_point) {
  // Past the end reads as 0, which is no continuation byte, so a sequence cut short by the end of
  // the text never matches.
  auto byte = [&](std::size_t k) {
    return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
  };
  const unsigned b0 = byte(0), b1 = byte(1), b2 = byte(2);
  if (b0 == 0xC2 && b1 >= 0x80 && b1 <= 0x9F) {
    code_point = b1;
    return 2;
  }
  if (b0 == 0xD8 && b1 == 0x9C) {
    code_point = 0x061C;
    return 2;
  }
  if (b0 == 0xE2 && ((b1 == 0x80 && (b2 == 0x8E || b2 == 0x8F || (b2 >= 0xAA && b2 <= 0xAE))) ||
                     (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9))) {
    // The low six bits of each continuation byte carry the value: E2 80 AE gives 0x2000 + 0 + 0x2E
    // = 0x202E.
    code_point = 0x2000 + ((b1 & 0x3F) << 6) + (b2 & 0x3F);
    return 3;
  }
  return 0;
}

// The background scene loader may log too, so the log is the one piece of the engine with a lock.
struct LogState {
  std::mutex mutex;
  std::deque<LogEntry> lines;
  std::size_t next_index = 0;
  bool echo = true;
};

LogState& state() {
  // Built on first use, so a line logged during static initialisation already finds it ready.
  static LogState s;
  return s;
}

}  // namespace

std::string printable(std::string_view message) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(message.size());
  for (std::size_t i = 0; i < message.size(); ++i) {
    // Unsigned, because where char is signed the bytes from 0x80 up would be negative and pass the
    // c < 0x20 test.
    const auto c = static_cast<unsigned char>(message[i]);
    unsigned code_point = 0;
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else if (std::size_t length = unicode_control_at(message, i, code_point); length > 0) {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code_point >> shift) & 0xF];
      // The loop's own ++i steps over the last byte of the sequence.
      i += length - 1;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

namespace log {

void write(LogLevel level, std::string_view message) {
  std::string line = printable(message);
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  if (s.echo) std::cerr << '[' << to_string(level) << "] " << line << '\n';
  // The index is taken under the lock, so the queue stays in index order even with two threads
  // writing.
  s.lines.push_back(LogEntry{s.next_index++, level, std::move(line)});
  if (s.lines.size() > kKeptLines) s.lines.pop_front();
}

void info(std::string_view message) {
  write(LogLevel::Info, message);
}
void warning(std::string_view message) {
  write(LogLevel::Warning, message);
}
void error(std::string_view message) {
  write(LogLevel::Error, message);
}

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
