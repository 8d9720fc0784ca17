#pragma once
// Process-wide services (the shared store, the ad networks, the sound backend, and the game's own) set
// for as long as a ServiceScope lives. It clears each one, the latest first, however it ends (a return,
// an exception, a failed test assertion), so no service is left pointing at something that went with
// the scope. Declare it after what the services point at. Main thread only.

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace bl {

class ServiceScope {
 public:
  ServiceScope() = default;
  ~ServiceScope() { end(); }
  ServiceScope(const ServiceScope&) = delete;
  ServiceScope& operator=(const ServiceScope&) = delete;

  // Runs `install` now and `clear` when the scope ends.
  void add(const std::function<void()>& install, std::function<void()> clear) {
    clears_.reserve(clears_.size() + 1);  // so that nothing can fail once it is installed
    install();
    clears_.push_back(std::move(clear));
  }
  // A service that is a pointer behind a setter: `service` now, nullptr when the scope ends.
  template <typename T>
  void set(void (*setter)(T*), std::type_identity_t<T>* service) {
    add([&] { setter(service); }, [setter] { setter(nullptr); });
  }

  // Clears everything now, as the end of the scope would; the scope is empty after it.
  void end() {
    while (!clears_.empty()) {
      std::function<void()> clear = std::move(clears_.back());
      clears_.pop_back();
      clear();
    }
  }

 private:
  std::vector<std::function<void()>> clears_;
};

}  // namespace bl
