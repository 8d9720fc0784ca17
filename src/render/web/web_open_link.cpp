// The browser has no programs to start: the one the game starts, xdg-open with a link
// (platform/core/app_services.cpp), becomes a new tab with that link.

#include <emscripten.h>
#include <spawn.h>

#include <cerrno>
#include <cstring>

extern "C" int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t*,
                            const posix_spawnattr_t*, char* const argv[], char* const[]) {
  if (!file || std::strcmp(file, "xdg-open") != 0 || !argv[0] || !argv[1]) return ENOSYS;
    // EM_ASM names its arguments $0, $1.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
  // clang-format off
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, argv[1]);
  // clang-format on
#pragma clang diagnostic pop
  if (pid) *pid = 0;
  return 0;
}
