#pragma once
// A component that writes each step it gets into a shared journal, "<label>.<step>".

#include <functional>
#include <string>
#include <vector>

#include "platform/core/world.h"

namespace bl::test {

using Journal = std::vector<std::string>;

class Recorder : public Component {
 public:
  Recorder(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}

  std::function<void()> on_start;  // extra work for the start step
  std::function<void()> on_update;

  void on_create() override { note("create"); }
  void on_enable() override { note("enable"); }
  void start() override {
    note("start");
    if (on_start) on_start();
  }
  void update() override {
    note("update");
    if (on_update) on_update();
  }
  void on_disable() override { note("disable"); }
  void on_destroy() override { note("destroy"); }
  void on_pointer_down() override { note("down"); }
  void on_pointer_up() override { note("up"); }

  bool call_operation(std::string_view name) override {
    note("call:" + std::string(name));
    return name != "Missing";
  }

 private:
  void note(const std::string& step) { journal_.push_back(label_ + "." + step); }
  Journal& journal_;
  std::string label_;
};

// Only the entries of one label, or of one step.
inline Journal only(const Journal& j, const std::string& prefix) {
  Journal out;
  for (const auto& e : j)
    if (e.rfind(prefix, 0) == 0) out.push_back(e);
  return out;
}

}  // namespace bl::test
