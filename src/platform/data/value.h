#pragma once
// A value as data files, scripts and the type registry see it: what a field holds or an operation returns.

#include <string>
#include <variant>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace bl {

class Object;
class Component;

struct EnumValue {
  std::string name;
  int index = 0;
  bool operator==(const EnumValue&) const = default;
};

struct Value;
using ValueList = std::vector<Value>;

struct Value {
  using Storage = std::variant<std::monostate, bool, int, float, std::string, EnumValue, Vec3, Handle<Object>,
                               Handle<Component>, ValueList>;
  Storage v;

  Value() = default;
  template <typename T>
  requires std::is_constructible_v<Storage, T&&> Value(T&& x) : v(std::forward<T>(x)) {}
  Value(const char* s) : v(std::string(s)) {}

  bool empty() const { return std::holds_alternative<std::monostate>(v); }
  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(v);
  }
  template <typename T>
  const T& as() const {
    return std::get<T>(v);
  }
};

// The printed form: integers in decimal, floats in the shortest form that reads back ("1", "0.25"),
// strings in double quotes with \" and \\ escaped, enumerations by name, references as a path or "none",
// vectors as "(x, y, z)", lists as "[a, b]", nothing as "none".
std::string format_value(const Value& value);
std::string format_float(float f);
std::string quote_string(std::string_view s);

}  // namespace bl
