/*
 * Keeps the quality level in range, names platforms and hands web links to the desktop's opener. A
 * link must first pass is_openable_url, is then recorded in opened_urls_, and reaches a child
 * process only when not headless. The record therefore also holds a link whose opener failed to
 * start.
 */
#include "platform/core/app_services.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <thread>

#include "platform/core/log.h"

extern char** environ;

namespace bl {

std::string_view to_string(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::LinuxPlayer:
      return "LinuxPlayer";
    case RuntimePlatform::LinuxEditor:
      return "LinuxEditor";
    case RuntimePlatform::WindowsEditor:
      return "WindowsEditor";
    case RuntimePlatform::OSXEditor:
      return "OSXEditor";
    case RuntimePlatform::Android:
      return "Android";
    case RuntimePlatform::IPhonePlayer:
      return "IPhonePlayer";
  }
  // Reached only by a value outside the enum, such as a cast integer.
  return "LinuxPlayer";
}

bool AppServices::is_editor() const {
  return platform_ == RuntimePlatform::LinuxEditor || platform_ == RuntimePlatform::WindowsEditor ||
         platform_ == RuntimePlatform::OSXEditor;
}

void AppServices::set_quality_level(int level, bool apply_expensive_changes) {
  int clamped = std::clamp(level, 0, kQualityLevels - 1);
  if (clamped != level) log::warning("Quality level {} does not exist; using {}", level, clamped);
  quality_level_ = clamped;
  apply_expensive_ = apply_expensive_changes;
}

bool is_openable_url(std::string_view url) {
  // Folds only the URL's side, so the prefix passed in must be lower case.
  auto starts_with_ci = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  std::size_t rest;
  if (starts_with_ci("https://"))
    rest = 8;
  else if (starts_with_ci("http://"))
    rest = 7;
  else
    return false;
  if (url.size() == rest || url[rest] == '/') return false;  // no host
  // Nor anything the log would escape: a C1 control, or a bidirectional one, which would show the link
  // as another one than it opens.
  return std::none_of(url.begin(), url.end(), [](char c) { return c == ' '; }) && printable(url) == url;
}

bool AppServices::open_url(std::string_view url) {
  if (!is_openable_url(url)) {
    log::warning("Refused to open \"{}\": only http and https links are opened", url);
    return false;
  }
  opened_urls_.emplace_back(url);
  if (headless_) {
    log::info("Open link (headless, not opened): {}", url);
    return true;
  }
  // The link goes to the opener as one argument, never through a shell.
  std::string arg(url);
  // argv takes non-const char pointers, hence a local array here and a string copy of the link,
  // which also adds the terminating null a string_view may lack.
  char program[] = "xdg-open";
  char* argv[] = {program, arg.data(), nullptr};
  pid_t pid = 0;
  if (int rc = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ); rc != 0) {
    log::error("Could not start xdg-open to open {}: error {}", arg, rc);
    return false;
  }
  // The pid is captured by value because the detached thread can outlive this call.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();  // reap it without blocking the frame
  return true;
}

}  // namespace bl
