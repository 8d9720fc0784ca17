#pragma once
// What a fallible loader gives back: a value, or an Error that says what went wrong and where. The
// loaders of outside input (JSON data, the build order, the ad settings, the saved store, replays, script
// files, scene files and the scene builders) answer this way; exceptions from a library are caught in the
// loader that called it and turned into an Error there.
//
//   Result<json> doc = parse_json(text, label);
//   if (!doc.ok()) return doc.error();  // passes the error up unchanged
//   use(doc.value());

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace bl {

struct Error {
  std::string what;   // "expected a number, found \"fast\""
  std::string where;  // "scenes/Depot.json: /objects/0/fields/speed"; empty when `what` says it all

  // "WHERE: WHAT", or WHAT alone: the text the player, the log and the tests see.
  std::string message() const { return where.empty() ? what : where + ": " + what; }

  // The same error seen from the value that holds the failing part: `step` ("/2", "/fields/speed") goes
  // in front of `where`, as a JSON pointer grows outwards.
  Error under(std::string_view step) && {
    where.insert(0, step);
    return std::move(*this);
  }
  // The same error seen from the file or thing that holds it: "FILE: WHERE", or "FILE" when `where` was
  // empty.
  Error in(std::string_view place) && {
    if (!place.empty()) where = where.empty() ? std::string(place) : std::string(place) + ": " + where;
    return std::move(*this);
  }

  bool operator==(const Error&) const = default;
};

namespace detail {
// Reading a value from a failure (or an error from a success) is a bug in the caller, in any build.
[[noreturn]] inline void result_misuse(const char* what, const std::string& message) {
  std::fprintf(stderr, "bl::Result: %s%s%s\n", what, message.empty() ? "" : ": ", message.c_str());
  std::abort();
}
}  // namespace detail

// `E` is Error but where the caller needs more than a message to decide what to do next (the saved store
// tells a file it can move aside from one it cannot reach); it has `what` and `where` like Error.
template <typename T, typename E = Error>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }

  T& value() & {
    check_ok();
    return std::get<0>(v_);
  }
  const T& value() const& {
    check_ok();
    return std::get<0>(v_);
  }
  T&& value() && {
    check_ok();
    return std::get<0>(std::move(v_));
  }
  const E& error() const& {
    if (ok()) detail::result_misuse("error() of a success", {});
    return std::get<1>(v_);
  }
  E&& error() && {
    if (ok()) detail::result_misuse("error() of a success", {});
    return std::get<1>(std::move(v_));
  }

 private:
  void check_ok() const {
    if (!ok()) {
      const E& e = std::get<1>(v_);
      detail::result_misuse("value() of a failure", e.where.empty() ? e.what : e.where + ": " + e.what);
    }
  }
  std::variant<T, E> v_;
};

// Success with nothing to give back: `return {};` for success, `return Error{...};` for failure.
template <typename E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(E error) : error_(std::move(error)), failed_(true) {}

  bool ok() const { return !failed_; }
  const E& error() const& {
    if (ok()) detail::result_misuse("error() of a success", {});
    return error_;
  }
  E&& error() && {
    if (ok()) detail::result_misuse("error() of a success", {});
    return std::move(error_);
  }

 private:
  E error_{};
  bool failed_ = false;
};

}  // namespace bl
