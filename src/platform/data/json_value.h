#pragma once
// Field values to and from JSON, as scene files and scripts write them. Errors read "expected X, found Y".

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/result.h"
#include "platform/data/type_registry.h"
#include "platform/data/value.h"

namespace bl {

// JSON → Value of a field type, for anything but references (only null, for none) and event lists. An
// error's `where` is the JSON pointer of the failing part below `j` ("" for `j` itself, "/2" for a list's
// third item).
Result<Value> json_to_value(const nlohmann::json& j, const FieldType& type);

// What an error message says it found: "\"fast\"", "2.5", "an array", "an object", "null", "true".
std::string describe_json(const nlohmann::json& j);

// An object key as a JSON pointer step: "~" and "/" escaped.
std::string pointer_key(std::string_view key);

// A string in double quotes, JSON-escaped: how messages show names and paths.
std::string quote_json(std::string_view s);

// "FILE:LINE:COL: syntax error: <reason>" for a parse error of `text`.
std::string describe_syntax_error(const std::string& label, std::string_view text,
                                  const nlohmann::json::parse_error& error);

// Parses a data file's whole text. Every problem is an error, never an exception: a syntax error as
// describe_syntax_error words it, a number too large for a double with its line and JSON pointer
// ("FILE:3:27: /networks/admob/banner/latencySeconds: expected a number within double range, found
// 1e400"), and a key given twice in one object ("FILE: /objects/0/name: the key \"name\" is given
// twice"), which the parser alone would let the last one win.
Result<nlohmann::json> parse_json(std::string_view text, const std::string& label);

// The registered name of a component reference's class: "Button", or "component" when unregistered.
std::string component_class_name(const FieldType& type);

// Whether a field's values hold references (objects, components, event targets) the loader must resolve.
bool holds_references(const FieldType& type);

// A value checked against a field type: ints widen to floats, enumerations must be in range. For values
// that did not come through json_to_value (presets set by scripts).
bool fit_value(const FieldType& type, const Value& given, Value& out);

// A float as the JSON number that prints shortest and reads back to the same float.
nlohmann::json float_to_json(float f);

namespace detail {

// Turns a reference string into an object or component handle of `type`.
using ReferenceHook = std::function<Result<Value>(const std::string& path, const FieldType& type)>;

// json_to_value with references given to `refs` (none: they are refused).
Result<Value> json_to_value(const nlohmann::json& j, const FieldType& type, const ReferenceHook* refs);

}  // namespace detail
}  // namespace bl
