#include "platform/data/json_value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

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

// "FILE:LINE:COL" of the character before `byte` (bytes read so far); lines and columns count from 1.
std::string position_of(const std::string& label, std::string_view text, std::size_t byte) {
  std::size_t end = std::min(byte > 0 ? byte - 1 : 0, text.size());
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < end; ++i)
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  std::size_t col = end - line_start + 1;
  return label + ":" + std::to_string(line) + ":" + std::to_string(col);
}

// Builds the document as nlohmann's own DOM parser would, and also knows where it is: the JSON pointer
// of the value being read, for an error, and the keys already given in each open object.
class DocumentBuilder final : public nlohmann::json_sax<json> {
 public:
  DocumentBuilder(std::string_view text, const std::string& label, json& root)
      : text_(text), label_(label), root_(root) {}

  const std::string& error() const { return error_; }

  bool null() override { return value(nullptr); }
  bool boolean(bool b) override { return value(b); }
  bool number_integer(number_integer_t n) override { return value(n); }
  bool number_unsigned(number_unsigned_t n) override { return value(n); }
  bool number_float(number_float_t n, const string_t&) override { return value(n); }
  bool string(string_t& s) override { return value(std::move(s)); }
  bool binary(binary_t& b) override { return value(json::binary(std::move(b))); }
  bool start_object(std::size_t) override { return open(json::object()); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& k) override {
    Level& top = open_.back();
    if (top.value->contains(k)) {
      error_ = label_ + ": " + pointer(open_.size() - 1) + "/" + pointer_key(k) + ": the key " +
               quote_json(k) + " is given twice";
      return false;
    }
    top.key = k;
    slot_ = &(*top.value)[k];
    return true;
  }

  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& e) override {
    if (const auto* syntax = dynamic_cast<const json::parse_error*>(&e)) {
      error_ = describe_syntax_error(label_, text_, *syntax);
    } else if (e.id == 406) {  // a number that does not fit a double
      std::string where = pointer(open_.size());
      std::string shown =
          token.size() <= kShownStringBytes ? token : token.substr(0, kShownStringBytes) + "...";
      error_ = position_of(label_, text_, position) + ": " + (where.empty() ? "" : where + ": ") +
               "expected a number within double range, found " + shown;
    } else {
      error_ = position_of(label_, text_, position) + ": " + syntax_reason(e.what());
    }
    return false;
  }

 private:
  struct Level {
    json* value;
    std::string key;  // of the member being read, in an object
  };

  // Where the next value goes: the root, the end of the open array, or the object's member just named.
  json* place(json v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    json& top = *open_.back().value;
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    *slot_ = std::move(v);
    return slot_;
  }
  bool value(json v) {
    place(std::move(v));
    return true;
  }
  bool open(json v) {
    open_.push_back({place(std::move(v)), {}});
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }
  // The pointer of the value being read inside the first `levels` open values: in an array, its next
  // entry, or the last one when that one is open itself.
  std::string pointer(std::size_t levels) const {
    std::string out;
    for (std::size_t i = 0; i < levels; ++i) {
      const json& v = *open_[i].value;
      if (v.is_array())
        out += "/" + std::to_string(i + 1 < open_.size() ? v.size() - 1 : v.size());
      else
        out += "/" + pointer_key(open_[i].key);
    }
    return out;
  }

  std::string_view text_;
  const std::string& label_;
  json& root_;
  std::vector<Level> open_;
  json* slot_ = nullptr;
  std::string error_;
};

}  // namespace

// nlohmann gives the 1-based byte of the last character read.
std::string describe_syntax_error(const std::string& label, std::string_view text,
                                  const json::parse_error& e) {
  return position_of(label, text, e.byte) + ": syntax error: " + syntax_reason(e.what());
}

// Nothing is returned from inside the handler: clang 14 fails to compile that with the fuzzers'
// instrumentation.
bool parse_json(std::string_view text, const std::string& label, json& out, std::string& error) {
  bool ok = false;
  try {
    json doc;
    DocumentBuilder builder(text, label, doc);
    ok = json::sax_parse(text.begin(), text.end(), &builder);
    if (ok)
      out = std::move(doc);
    else
      error = builder.error().empty() ? label + ": cannot be read as JSON" : builder.error();
  } catch (const std::exception& e) {
    error = label + ": cannot be read as JSON: " + e.what();
  }
  return ok;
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
    case json::value_t::null:
      return "null";
    case json::value_t::object:
      return "an object";
    case json::value_t::array:
      return "an array";
    case json::value_t::boolean:
      return j.get<bool>() ? "true" : "false";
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
    case json::value_t::discarded:
      return "nothing";
    default:
      return j.dump();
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
    case FieldKind::Events:
      return true;
    case FieldKind::List:
      return type.element && holds_references(*type.element);
    default:
      return false;
  }
}

bool fit_value(const FieldType& type, const Value& given, Value& out) {
  switch (type.kind) {
    case FieldKind::Bool:
      out = given;
      return given.is<bool>();
    case FieldKind::Int:
      out = given;
      return given.is<int>() && in_range(type, given.as<int>());
    case FieldKind::Float:
      if (given.is<int>()) {
        out = Value(static_cast<float>(given.as<int>()));
        return in_range(type, given.as<int>());
      }
      out = given;
      return given.is<float>() && in_range(type, given.as<float>());
    case FieldKind::String:
      out = given;
      return given.is<std::string>();
    case FieldKind::Enum: {
      if (!given.is<EnumValue>()) return false;
      int i = given.as<EnumValue>().index;
      if (i < 0 || static_cast<std::size_t>(i) >= type.enum_names.size()) return false;
      out = EnumValue{type.enum_names[static_cast<std::size_t>(i)], i};
      return true;
    }
    case FieldKind::Vec3: {
      out = given;
      if (!given.is<Vec3>()) return false;
      const Vec3& v = given.as<Vec3>();
      return in_range(type, v.x) && in_range(type, v.y) && in_range(type, v.z);
    }
    case FieldKind::Object:
      out = given;
      return given.is<Handle<Object>>();
    case FieldKind::Component:
      out = given;
      return given.is<Handle<Component>>();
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
    case FieldKind::Events:
      return false;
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
      if (!in_range(type, i)) return fail(error, describe(type), j);
      out = i;
      return true;
    }
    case FieldKind::Float: {
      float f = 0;
      if (!to_float(j, f, error)) return false;
      if (!in_range(type, f)) return fail(error, describe(type), j);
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
      FieldType number;
      number.kind = FieldKind::Float;
      number.least = type.least;
      number.above_least = type.above_least;
      for (std::size_t i = 0; i < 3; ++i) {
        bool ok = to_float(j[i], c[i], error);
        if (ok && !in_range(type, c[i])) ok = fail(error, describe(number), j[i]);
        if (!ok) {
          where = "/" + std::to_string(i);
          return false;
        }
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
