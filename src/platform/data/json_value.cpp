#include "platform/data/json_value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/core/object.h"

namespace bl {

namespace {

using nlohmann::json;

constexpr std::size_t kShownStringBytes = 40;

bool fail(std::string& error, const std::string& expected, const json& found) {
  error = "expected " + expected + ", found " + describe_json(found);
  return false;
}

bool to_float(const json& j, float& out, std::string& error) {
  if (!j.is_number()) return fail(error, "a number", j);
  double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
    return fail(error, "a number within float range", j);
  out = static_cast<float>(d);
  return true;
}

bool to_int(const json& j, int& out, std::string& error) {
  if (!j.is_number_integer()) return fail(error, "an integer", j);
  constexpr auto lo = std::numeric_limits<int>::min();
  constexpr auto hi = std::numeric_limits<int>::max();
  if (j.is_number_unsigned() ? j.get<std::uint64_t>() > static_cast<std::uint64_t>(hi)
                             : (j.get<std::int64_t>() < lo || j.get<std::int64_t>() > hi))
    return fail(error, "an integer from " + std::to_string(lo) + " to " + std::to_string(hi), j);
  out = static_cast<int>(j.get<std::int64_t>());
  return true;
}

// The parser's own words without its prefix and without the token it last read (which may be any bytes):
// "invalid literal", "unexpected '}'; expected string literal".
std::string syntax_reason(std::string_view what) {
  std::string_view reason = what;
  if (auto p = reason.find("syntax error while parsing "); p != std::string_view::npos) {
    reason.remove_prefix(p);
    if (auto dash = reason.find(" - "); dash != std::string_view::npos) reason.remove_prefix(dash + 3);
  } else if (auto colon = reason.find(": "); colon != std::string_view::npos) {
    reason.remove_prefix(colon + 2);
  }
  std::string out(reason);
  if (auto last = out.find("; last read: '"); last != std::string::npos) {
    auto tail = out.rfind("'; expected ");
    out = out.substr(0, last) + (tail != std::string::npos && tail >= last ? out.substr(tail + 1) : "");
  }
  return out;
}

}  // namespace

// nlohmann gives the 1-based byte of the last character read; lines and columns count from 1 too.
std::string describe_syntax_error(const std::string& label, std::string_view text, const json::parse_error& e) {
  std::size_t byte = e.byte;
  std::size_t end = std::min(byte > 0 ? byte - 1 : 0, text.size());
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < end; ++i)
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  std::size_t col = end - line_start + 1;
  return label + ":" + std::to_string(line) + ":" + std::to_string(col) + ": syntax error: " + syntax_reason(e.what());
}


std::string pointer_key(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

std::string quote_json(std::string_view s) {
  return json(std::string(s)).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string describe_json(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::object: return "an object";
    case json::value_t::array: return "an array";
    case json::value_t::boolean: return j.get<bool>() ? "true" : "false";
    case json::value_t::string: {
      const std::string& s = j.get_ref<const std::string&>();
      if (s.size() <= kShownStringBytes) return j.dump(-1, ' ', false, json::error_handler_t::replace);
      std::size_t cut = kShownStringBytes;
      // Never split a UTF-8 sequence.
      while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
      std::string shown = json(s.substr(0, cut)).dump(-1, ' ', false, json::error_handler_t::replace);
      shown.insert(shown.size() - 1, "...");
      return shown;
    }
    case json::value_t::discarded: return "nothing";
    default: return j.dump();
  }
}

std::string component_class_name(const FieldType& type) {
  for (const TypeInfo* t : type_registry().all())
    if (t->type == type.component_class) return t->name;
  return "component";
}

bool holds_references(const FieldType& type) {
  switch (type.kind) {
    case FieldKind::Object:
    case FieldKind::Component:
    case FieldKind::Events: return true;
    case FieldKind::List: return type.element && holds_references(*type.element);
    default: return false;
  }
}

bool fit_value(const FieldType& type, const Value& given, Value& out) {
  switch (type.kind) {
    case FieldKind::Bool: out = given; return given.is<bool>();
    case FieldKind::Int: out = given; return given.is<int>();
    case FieldKind::Float:
      if (given.is<int>()) {
        out = Value(static_cast<float>(given.as<int>()));
        return true;
      }
      out = given;
      return given.is<float>();
    case FieldKind::String: out = given; return given.is<std::string>();
    case FieldKind::Enum: {
      if (!given.is<EnumValue>()) return false;
      int i = given.as<EnumValue>().index;
      if (i < 0 || static_cast<std::size_t>(i) >= type.enum_names.size()) return false;
      out = EnumValue{type.enum_names[static_cast<std::size_t>(i)], i};
      return true;
    }
    case FieldKind::Vec3: out = given; return given.is<Vec3>();
    case FieldKind::Object: out = given; return given.is<Handle<Object>>();
    case FieldKind::Component: out = given; return given.is<Handle<Component>>();
    case FieldKind::List: {
      if (!type.element || !given.is<ValueList>()) return false;
      if (type.list_size && given.as<ValueList>().size() != type.list_size) return false;
      ValueList list;
      for (const Value& e : given.as<ValueList>()) {
        Value v;
        if (!fit_value(*type.element, e, v)) return false;
        list.push_back(std::move(v));
      }
      out = std::move(list);
      return true;
    }
    case FieldKind::Events: return false;
  }
  return false;
}

json float_to_json(float f) {
  if (!std::isfinite(f)) return nullptr;
  // Through the float's shortest form, so 0.1f writes as 0.1 and not as the double nearest to it.
  std::string s = format_float(f);
  double d = 0;
  std::from_chars(s.data(), s.data() + s.size(), d);
  return d;
}

bool json_to_value(const json& j, const FieldType& type, Value& out, std::string& error) {
  std::string where;
  return detail::json_to_value(j, type, out, error, where, nullptr);
}

namespace detail {

bool json_to_value(const json& j, const FieldType& type, Value& out, std::string& error, std::string& where,
                   const ReferenceHook* refs) {
  where.clear();
  switch (type.kind) {
    case FieldKind::Bool:
      if (!j.is_boolean()) return fail(error, describe(type), j);
      out = j.get<bool>();
      return true;
    case FieldKind::Int: {
      int i = 0;
      if (!to_int(j, i, error)) return false;
      out = i;
      return true;
    }
    case FieldKind::Float: {
      float f = 0;
      if (!to_float(j, f, error)) return false;
      out = f;
      return true;
    }
    case FieldKind::String:
      if (!j.is_string()) return fail(error, describe(type), j);
      out = j.get<std::string>();
      return true;
    case FieldKind::Enum:
      if (j.is_string()) {
        const std::string& name = j.get_ref<const std::string&>();
        for (std::size_t i = 0; i < type.enum_names.size(); ++i)
          if (type.enum_names[i] == name) {
            out = EnumValue{name, static_cast<int>(i)};
            return true;
          }
      }
      return fail(error, describe(type), j);
    case FieldKind::Vec3: {
      if (!j.is_array()) return fail(error, describe(type), j);
      if (j.size() != 3) {
        error = "expected " + describe(type) + ", found an array of " + std::to_string(j.size());
        return false;
      }
      float c[3] = {};
      for (std::size_t i = 0; i < 3; ++i)
        if (!to_float(j[i], c[i], error)) {
          where = "/" + std::to_string(i);
          return false;
        }
      out = Vec3{c[0], c[1], c[2]};
      return true;
    }
    case FieldKind::Object:
    case FieldKind::Component: {
      if (j.is_null()) {
        out = type.kind == FieldKind::Object ? Value(Handle<Object>()) : Value(Handle<Component>());
        return true;
      }
      if (!j.is_string()) return fail(error, describe(type), j);
      if (!refs) {
        error = "references are resolved by the scene loader only";
        return false;
      }
      return (*refs)(j.get<std::string>(), type, out, error);
    }
    case FieldKind::List: {
      if (!j.is_array()) return fail(error, describe(type), j);
      if (!type.element) {
        error = "the field's list has no element type";
        return false;
      }
      if (type.list_size && j.size() != type.list_size) {
        error = "expected " + describe(type) + ", found an array of " + std::to_string(j.size());
        return false;
      }
      ValueList list;
      list.reserve(j.size());
      for (std::size_t i = 0; i < j.size(); ++i) {
        Value v;
        std::string inner;
        if (!json_to_value(j[i], *type.element, v, error, inner, refs)) {
          where = "/" + std::to_string(i) + inner;
          return false;
        }
        list.push_back(std::move(v));
      }
      out = std::move(list);
      return true;
    }
    case FieldKind::Events:
      error = "calls are resolved by the scene loader only";
      return false;
  }
  return fail(error, "a value", j);
}

}  // namespace detail
}  // namespace bl
