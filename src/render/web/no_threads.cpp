// The browser build without threads (a page that cannot share memory): a std::thread runs its function
// to the end where it is started, and joining or detaching it is then nothing to wait for. Whatever the
// game starts on a thread of its own (the sound's clips, the menus' backdrop) is made there at once, as
// a one-core machine would, instead of the start failing. The scene loader has a way of its own that
// lets the frame that asked for a scene be drawn first (platform/core/async_load.cpp).

#include <pthread.h>

#include <cerrno>

namespace {
pthread_t g_last = 0;
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t*, void* (*run)(void*), void* arg) {
  *thread = ++g_last;  // a thread id of its own, so the std::thread is joinable
  run(arg);
  return 0;
}

extern "C" int pthread_join(pthread_t thread, void** result) {
  if (thread == 0 || thread > g_last) return ESRCH;
  if (result) *result = nullptr;
  return 0;
}

extern "C" int pthread_detach(pthread_t thread) {
  return thread == 0 || thread > g_last ? ESRCH : 0;
}
