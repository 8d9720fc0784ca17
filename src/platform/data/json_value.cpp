/*
 * Reads JSON text into a document and converts JSON values to and from the typed values of
 * component fields. Parsing runs through a SAX handler that builds the document itself, so that an
 * error can name a line, a column and, where it helps, a JSON pointer. Conversion is driven by a
 * FieldType: it checks kind, range and size, recurses into list elements, and extends an error's
 * pointer on the way back out. References need a hook from the caller, because the JSON holds only
 * their text. Values that already exist are checked against a field type by a separate routine
 * with similar rules.
 */
#include "platform/data/json_value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/object.h"

namespace bl {

namespace {

using nlohmann::json;

// Strings and number tokens longer than this are cut in error messages.
constexpr std::size_t kShownStringBytes = 40;

// The position is left empty; callers that know the element's index add it with under().
Error fail(const std::string& expected, const json& found) {
  return Error{"expected " + expected + ", found " + describe_json(found), {}};
}

Result<float> to_float(const json& j) {
  if (!j.is_number()) return fail("a number", j);
  double d = j.get<double>();
  // The range is checked before the cast, because casting a double beyond float's range is
  // undefined. 1e39 is refused, while 0.1 is accepted and rounded.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
    return fail("a number within float range", j);
  return static_cast<float>(d);
}

Result<int> to_int(const json& j) {
  if (!j.is_number_integer()) return fail("an integer", j);
  constexpr auto lo = std::numeric_limits<int>::min();
  constexpr auto hi = std::numeric_limits<int>::max();
  // nlohmann keeps non-negative parsed integers as unsigned, so each form is compared in its own
  // type. Read as int64, 18446744073709551615 would turn into -1 and pass the test.
  if (j.is_number_unsigned() ? j.get<std::uint64_t>() > static_cast<std::uint64_t>(hi)
                             : (j.get<std::int64_t>() < lo || j.get<std::int64_t>() > hi))
    return fail("an integer from " + std::to_string(lo) + " to " + std::to_string(hi), j);
  return static_cast<int>(j.get<std::int64_t>());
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
  // The token may itself contain "'; expected ", so the search for the end of it runs from the
  // back. "invalid literal; last read: 'tru}'; expected '}'" becomes "invalid literal; expected
  // '}'": tail + 1 skips the token's closing quote and keeps the semicolon.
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

// nlohmann gives the 1-based byte of the last character read.
Error syntax_error(const std::string& label, std::string_view text, const json::parse_error& e) {
  return Error{"syntax error: " + syntax_reason(e.what()), position_of(label, text, e.byte)};
}

// Builds the document as nlohmann's own DOM parser would, and also knows where it is: the JSON pointer
// of the value being read, for an error, and the keys already given in each open object.
class DocumentBuilder final : public nlohmann::json_sax<json> {
 public:
  // Keeps only a view of the text and references to the label and root, so all three must outlive
  // the builder.
  DocumentBuilder(std::string_view text, const std::string& label, json& root)
      : text_(text), label_(label), root_(root) {}

  const std::optional<Error>& error() const { return error_; }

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

  // Refuses a repeated key, where a plain DOM parse would quietly keep one of the values. For a
  // new key it creates the member as null and remembers its address; the value event that follows
  // fills it.
  bool key(string_t& k) override {
    Level& top = open_.back();
    if (top.value->contains(k)) {
      // The pointer stops one level short, since the innermost object still holds the previous
      // member's key; the repeated key is added by hand.
      error_ = Error{"the key " + quote_json(k) + " is given twice",
                     label_ + ": " + pointer(open_.size() - 1) + "/" + pointer_key(k)};
      return false;
    }
    top.key = k;
    slot_ = &(*top.value)[k];
    return true;
  }

  // Returning false stops the parse, and the stored error is then what parse_json reports.
  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& e) override {
    if (const auto* syntax = dynamic_cast<const json::parse_error*>(&e)) {
      error_ = syntax_error(label_, text_, *syntax);
    } else if (e.id == 406) {  // a number that does not fit a double
      std::string where = pointer(open_.size());
      std::string shown =
          token.size() <= kShownStringBytes ? token : token.substr(0, kShownStringBytes) + "...";
      error_ = Error{"expected a number within double range, found " + shown,
                     position_of(label_, text_, position) + (where.empty() ? "" : ": " + where)};
    } else {
      error_ = Error{syntax_reason(e.what()), position_of(label_, text_, position)};
    }
    return false;
  }

 private:
  // The pointers lead into the document while it is being built. They stay valid because only the
  // innermost open container grows, so nothing that holds an open value is moved.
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
      // Growing the array may move its earlier entries, but those are closed by now and no open
      // level points at them.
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
    // The empty container is put in its final place first and filled there, so its address can
    // serve as the level's value.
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
    // In {"a":[1,[2,1e999]]} the bad number is at "/a/1/1": the outer array already counts the
    // open inner one, so its size 2 gives index 1, while the inner array holds one entry and the
    // next index is 1.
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
  std::optional<Error> error_;
};

}  // namespace

// Gives a parse_error raised by nlohmann itself the same wording and position as errors from
// parse_json.
std::string describe_syntax_error(const std::string& label, std::string_view text,
                                  const json::parse_error& error) {
  return syntax_error(label, text, error).message();
}

// Nothing is returned from inside the handler: clang 14 fails to compile that with the fuzzers'
// instrumentation.
Result<json> parse_json(std::string_view text, const std::string& label) {
  // Kept outside the try block with the document, so the outcome is decided after the handler. On
  // failure the document may be half built and is dropped.
  std::optional<Error> error;
  json doc;
  try {
    DocumentBuilder builder(text, label, doc);
    // sax_parse is strict by default: anything but whitespace after the first complete value is an
    // error.
    if (!json::sax_parse(text.begin(), text.end(), &builder))
      error = builder.error() ? *builder.error() : Error{"cannot be read as JSON", label};
  } catch (const std::exception& e) {
    error = Error{std::string("cannot be read as JSON: ") + e.what(), label};
  }
  if (error) return std::move(*error);
  return doc;
}

// Escapes a key for use in a JSON pointer, so "a/b~c" becomes "a~1b~0c". Going through the key
// once keeps the '~' of an escape from being escaped again.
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

// Invalid UTF-8 is replaced with U+FFFD; with the default handler dump() would throw while an
// error message is being made.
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
      // s[cut] is the first byte left out. If a two-byte character covers bytes 39 and 40, byte 40
      // is a continuation byte, so the cut moves back to 39 and drops the whole character.
      std::size_t cut = kShownStringBytes;
      // Never split a UTF-8 sequence.
      while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
      std::string shown = json(s.substr(0, cut)).dump(-1, ' ', false, json::error_handler_t::replace);
      // Inserted before the closing quote, so the dots stand inside the quoted text.
      shown.insert(shown.size() - 1, "...");
      return shown;
    }
    case json::value_t::discarded:
      return "nothing";
    default:
      return j.dump();
  }
}

// Searches the registered types for the class. If none matches, the generic word still makes a
// readable message.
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
      // Lists may nest, so the innermost element type decides. A list without an element type
      // counts as holding none.
      return type.element && holds_references(*type.element);
    default:
      return false;
  }
}

// Checks a value that already exists against a field type and writes the form to store in `out`.
// Several cases write `out` before they know the answer, so it means nothing when the result is
// false.
bool fit_value(const FieldType& type, const Value& given, Value& out) {
  switch (type.kind) {
    case FieldKind::Bool:
      out = given;
      return given.is<bool>();
    case FieldKind::Int:
      out = given;
      return given.is<int>() && in_range(type, given.as<int>());
    case FieldKind::Float:
      // An int is widened for a float field, so 3 is stored as 3.0f. The opposite does not hold:
      // an int field refuses a float.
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
      // The index alone decides. The name is taken afresh from the type, so a differing name in
      // the given value is replaced.
      int i = given.as<EnumValue>().index;
      if (i < 0 || static_cast<std::size_t>(i) >= type.enum_names.size()) return false;
      out = EnumValue{type.enum_names[static_cast<std::size_t>(i)], i};
      return true;
    }
    case FieldKind::Vec3: {
      out = given;
      if (!given.is<Vec3>()) return false;
      const Vec3& v = given.as<Vec3>();
      // One range applies to each of the three components.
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
      // A list_size of 0 means any length.
      if (type.list_size && given.as<ValueList>().size() != type.list_size) return false;
      // Elements are converted into a new list, so ints in a float list are widened too, and `out`
      // stays untouched if an element fails.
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
  // JSON has no NaN or infinity, so they are written as null. Reading that null back into a float
  // field is an error.
  if (!std::isfinite(f)) return nullptr;
  // Through the float's shortest form, so 0.1f writes as 0.1 and not as the double nearest to it.
  std::string s = format_float(f);
  double d = 0;
  // from_chars ignores the locale, so a decimal comma setting cannot change how the digits are
  // read.
  std::from_chars(s.data(), s.data() + s.size(), d);
  return d;
}

Result<Value> json_to_value(const json& j, const FieldType& type) {
  // Without a hook a null reference still converts, but one given as text is an error.
  return detail::json_to_value(j, type, nullptr);
}

namespace detail {

// Converts one JSON value to the kind the field asks for, calling itself for list elements. `refs`
// may be null and is passed down unchanged, so references inside lists resolve in the same way.
Result<Value> json_to_value(const json& j, const FieldType& type, const ReferenceHook* refs) {
  switch (type.kind) {
    case FieldKind::Bool:
      if (!j.is_boolean()) return fail(describe(type), j);
      return Value(j.get<bool>());
    case FieldKind::Int: {
      Result<int> i = to_int(j);
      if (!i.ok()) return std::move(i).error();
      if (!in_range(type, i.value())) return fail(describe(type), j);
      return Value(i.value());
    }
    case FieldKind::Float: {
      Result<float> f = to_float(j);
      if (!f.ok()) return std::move(f).error();
      // The range is tested on the rounded float, which is the value that gets stored.
      if (!in_range(type, f.value())) return fail(describe(type), j);
      return Value(f.value());
    }
    case FieldKind::String:
      if (!j.is_string()) return fail(describe(type), j);
      return Value(j.get<std::string>());
    case FieldKind::Enum:
      if (j.is_string()) {
        const std::string& name = j.get_ref<const std::string&>();
        // Names must match exactly, including case, and the position in enum_names becomes the
        // index: the third name gives 2. A number is refused even if it would be a valid index.
        for (std::size_t i = 0; i < type.enum_names.size(); ++i)
          if (type.enum_names[i] == name) return Value(EnumValue{name, static_cast<int>(i)});
      }
      return fail(describe(type), j);
    case FieldKind::Vec3: {
      if (!j.is_array()) return fail(describe(type), j);
      if (j.size() != 3)
        return Error{"expected " + describe(type) + ", found an array of " + std::to_string(j.size()), {}};
      float c[3] = {};
      // A single-number type with the vector's lower limit, used only to word errors, so a bad
      // component is described as a number and not as a whole vector. [1, "x", 3] fails at "/1".
      FieldType number;
      number.kind = FieldKind::Float;
      number.least = type.least;
      number.above_least = type.above_least;
      for (std::size_t i = 0; i < 3; ++i) {
        Result<float> f = to_float(j[i]);
        if (!f.ok()) return std::move(f).error().under("/" + std::to_string(i));
        if (!in_range(type, f.value())) return fail(describe(number), j[i]).under("/" + std::to_string(i));
        c[i] = f.value();
      }
      return Value(Vec3{c[0], c[1], c[2]});
    }
    case FieldKind::Object:
    case FieldKind::Component: {
      // Null means no reference and gives an empty handle of the matching type. It is handled
      // before the hook is needed.
      if (j.is_null())
        return type.kind == FieldKind::Object ? Value(Handle<Object>()) : Value(Handle<Component>());
      if (!j.is_string()) return fail(describe(type), j);
      if (!refs) return Error{"references are resolved by the scene loader only", {}};
      return (*refs)(j.get<std::string>(), type);
    }
    case FieldKind::List: {
      if (!j.is_array()) return fail(describe(type), j);
      if (!type.element) return Error{"the field's list has no element type", {}};
      if (type.list_size && j.size() != type.list_size)
        return Error{"expected " + describe(type) + ", found an array of " + std::to_string(j.size()), {}};
      ValueList list;
      list.reserve(j.size());
      for (std::size_t i = 0; i < j.size(); ++i) {
        Result<Value> v = json_to_value(j[i], *type.element, refs);
        // Each level adds its own index as the error travels outwards, so "x" in [[1], [2, "x"]]
        // read as lists of ints is reported at "/1/1".
        if (!v.ok()) return std::move(v).error().under("/" + std::to_string(i));
        list.push_back(std::move(v).value());
      }
      return Value(std::move(list));
    }
    case FieldKind::Events:
      return Error{"calls are resolved by the scene loader only", {}};
  }
  // Reached only if the kind is none of the cases above.
  return fail("a value", j);
}

}  // namespace detail
}  // namespace bl
