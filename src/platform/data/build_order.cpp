/*
 * Turns a JSON list of scenes into catalog entries. The whole list is read and checked into plain
 * name and path pairs first, and the catalog is touched only after that has succeeded, so a bad
 * entry late in the list cannot leave earlier ones registered. A scene's own file is only tested
 * for existence here; its contents are read when the catalog runs the stored builder.
 */
#include "platform/data/build_order.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/data/json_value.h"
#include "platform/data/scene_loader.h"

namespace bl {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Entry {
  std::string name;
  fs::path file;
};

Result<std::vector<Entry>> read_order(const fs::path& build_json) {
  const std::string label = build_json.generic_string();
  std::vector<Entry> out;
  std::string text;
  {
    // The error_code overload reports a missing or unreachable path as false instead of throwing.
    // The regular-file test also turns away a folder, which some platforms let a stream open.
    std::error_code ec;
    std::ifstream in(build_json, std::ios::binary);
    if (!fs::is_regular_file(build_json, ec) || !in) return Error{"cannot read the file", label};
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = std::move(buffer).str();
  }
  Result<json> parsed = parse_json(text, label);
  if (!parsed.ok()) return std::move(parsed).error();
  const json& doc = parsed.value();
  auto bad = [&](const std::string& pointer, const std::string& message) {
    return Error{message, pointer}.in(label);
  };
  auto expected = [&](const std::string& pointer, const std::string& what, const json* found) {
    return bad(pointer, "expected " + what + ", found " + (found ? describe_json(*found) : "nothing"));
  };
  if (!doc.is_object()) return expected("", "an object", &doc);
  // Unknown keys are refused, so a misspelled key is reported and not silently ignored.
  for (const auto& [key, value] : doc.items())
    if (key != "scenes") return bad("/" + pointer_key(key), "unknown key " + quote_json(key));
  auto scenes = doc.find("scenes");
  if (scenes == doc.end()) return expected("/scenes", "an array of scenes", nullptr);
  if (!scenes->is_array()) return expected("/scenes", "an array of scenes", &*scenes);
  for (std::size_t i = 0; i < scenes->size(); ++i) {
    const json& s = (*scenes)[i];
    std::string sp = "/scenes/" + std::to_string(i);
    if (!s.is_object()) return expected(sp, "an object", &s);
    for (const auto& [key, value] : s.items())
      if (key != "name" && key != "file")
        return bad(sp + "/" + pointer_key(key), "unknown key " + quote_json(key));
    Entry e;
    // Both members must be non-empty strings. The lookups by name further down rely on this:
    // operator[] on a const json must not be given a missing key.
    for (const char* key : {"name", "file"}) {
      auto it = s.find(key);
      std::string kp = sp + "/" + key;
      if (it == s.end()) return expected(kp, "a string", nullptr);
      if (!it->is_string() || it->get_ref<const std::string&>().empty())
        return expected(kp, "a string", &*it);
    }
    e.name = s["name"].get<std::string>();
    const std::string& file = s["file"].get_ref<const std::string&>();
    if (std::any_of(out.begin(), out.end(), [&](const Entry& o) { return o.name == e.name; }))
      return bad(sp + "/name", "scene " + quote_json(e.name) + " is listed twice");
    // With "data/build.json", the file "../scenes/A.json" becomes "scenes/A.json". An absolute
    // path replaces the folder altogether.
    e.file = (build_json.parent_path() / file).lexically_normal();
    std::error_code ec;
    // A typo in a scene's file shows at start-up, not when the scene is first asked for.
    if (!fs::is_regular_file(e.file, ec)) return bad(sp + "/file", "cannot read " + quote_json(file));
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace

Result<void> load_build_order(const fs::path& build_json, SceneCatalog& catalog) {
  std::vector<Entry> entries;
  try {
    Result<std::vector<Entry>> read = read_order(build_json);
    if (!read.ok()) return std::move(read).error();
    entries = std::move(read).value();
  } catch (const std::exception& e) {
    return Error{std::string("cannot load: ") + e.what(), build_json.generic_string()};
  }
  // Each builder holds its own copy of the path, since the entries are gone once this function
  // returns.
  for (Entry& e : entries)
    catalog.add(e.name,
                [file = e.file](const SceneBuildContext& context) { return load_scene_file(file, context); });
  return {};
}

}  // namespace bl
