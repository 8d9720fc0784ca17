/*
 * Turns a Value into text. format_value picks the form by the type the variant holds and calls
 * itself for list items, while format_float and quote_string do the scalar work and can be used
 * alone.
 */
#include "platform/data/value.h"

#include <charconv>
#include <cmath>

#include "platform/core/object.h"

namespace bl {

std::string format_float(float f) {
  if (std::isnan(f)) return "nan";
  if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
  if (f == 0) return "0";  // also for -0
  // to_chars writes no terminating zero, so the string is cut at r.ptr. The shortest form of a
  // float fits well within 32 characters.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, r.ptr);
}

std::string quote_string(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    // The backslash goes in before the character it escapes: a"b comes out as "a\"b". Other
    // characters, newlines included, pass unchanged.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::string format_value(const Value& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(float f) const { return format_float(f); }
    std::string operator()(const std::string& s) const { return quote_string(s); }
    std::string operator()(const EnumValue& e) const { return e.name; }
    std::string operator()(const Vec3& v) const {
      return "(" + format_float(v.x) + ", " + format_float(v.y) + ", " + format_float(v.z) + ")";
    }
    // An empty handle prints the same as an empty Value.
    std::string operator()(const Handle<Object>& h) const { return h ? h->path() : "none"; }
    std::string operator()(const Handle<Component>& h) const { return h ? h->object().path() : "none"; }
    std::string operator()(const ValueList& list) const {
      std::string out = "[";
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += ", ";
        out += format_value(list[i]);
      }
      return out + "]";
    }
  };
  return std::visit(Visitor{}, value.v);
}

}  // namespace bl
