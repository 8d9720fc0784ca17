#pragma once
// What the commands of a running script share: the world they drive, the store, where the script lives,
// the cursors over the log, over opened links and over ad calls, and the result of the last call.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/data/type_registry.h"
#include "platform/data/value.h"
#include "platform/script/script_text.h"
#include "platform/store/store.h"

namespace bl::script {

// A command that cannot be carried out or an expectation that is not met: the script stops with it.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a reference names: an object, and sometimes the very component a field pointed at.
struct Resolved {
  Object* object = nullptr;
  Component* component = nullptr;
};

// An observed value (WHAT) and how it prints: prefs print their type first ("int 5").
struct Observed {
  Value value;
  std::string type_word;  // "" or int/float/string/absent
};

class ScriptContext;

// The words of a command after its name, consumed from the front.
class Args {
 public:
  Args(const ScriptLine& line, std::size_t first) : line_(line), next_(first) {}
  bool empty() const { return next_ >= line_.tokens.size(); }
  std::size_t left() const { return line_.tokens.size() - next_; }
  const Token& peek(std::size_t ahead = 0) const;
  const Token& take(const char* what);
  // Everything from the next word to the end of the line, as written; consumes it.
  std::string rest();
  std::size_t position() const { return next_; }
  const ScriptLine& line() const { return line_; }

 private:
  const ScriptLine& line_;
  std::size_t next_;
};

class ScriptContext {
 public:
  ScriptContext(World& world, Store& store, std::ostream& out, std::filesystem::path script_dir);

  World& world;
  Store& store;
  std::ostream& out;
  std::filesystem::path script_dir;
  Value result;  // of the last `call`
  std::size_t log_cursor = 0;
  std::size_t link_cursor = 0;
  // Runs after every frame the script makes: a window draws it here.
  std::function<void()> after_frame;
  std::size_t ads_call_cursor = 0;  // into the ad networks' record of calls

  // --- references ---
  Resolved resolve(std::string_view ref) const;
  Object& resolve_object(std::string_view ref) const;
  // The component of a registered type on a reference's object.
  Component& component_on(std::string_view ref, std::string_view type) const;
  // The first component of a registered type: on an active object if any, else the first at all.
  Component& first_of_type(std::string_view type) const;
  const TypeInfo& type(std::string_view name) const;

  // --- frames ---
  // One frame of exactly 1/60 s; paced to the wall clock while a background load is pending.
  void frame();
  // Frames until no scene switch and no start step is pending (at least one).
  void settle();

  // --- values ---
  // A script literal as a value of a field's type; references are resolved as REFs.
  Value to_field_value(const Literal& literal, const FieldType& type) const;
  Value to_argument(const Literal& literal, ArgKind kind) const;

 private:
  std::chrono::steady_clock::time_point last_frame_{};
};

// "Type.member" → the two names, when Type is a registered type.
bool split_member(std::string_view s, std::string& type, std::string& member);

// Whether an observed value equals a literal: numbers within 1e-4, the rest by kind.
bool matches(const Observed& actual, std::string_view expected);
std::string format_observed(const Observed& o);

}  // namespace bl::script
