/*
 * Checks that the type registry and a JSON table of names agree in both directions.
 * conformance_problems first looks up the table's names in the registry and collects them in
 * known, then looks up the registry's names in known. Problems are gathered as text and not
 * asserted one by one, so a run reports them together and the check itself can be tested. One test
 * applies it to the real registry and table, the other to a small registry and tables with set
 * mistakes.
 */
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/register_types.h"
#include "platform/data/type_registry.h"

using nlohmann::json;

namespace {

// Gives the C++ name with its namespaces, such as bl::(anonymous namespace)::Lamp, for comparison
// with the engine prefix. __cxa_demangle allocates the text with malloc, so the pointer releases
// it with std::free. If demangling fails, the mangled name is returned.
std::string class_name_of(const bl::TypeInfo& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.type.name());
}

// Reads one list of names from a table entry. A missing key counts as an empty list. A value that
// is not a list adds one problem; an item that is not a string adds its own, and the other items
// are still read.
std::vector<std::string> strings(const json& entry, const char* key, std::vector<std::string>& problems) {
  std::vector<std::string> out;
  const json& list = entry.value(key, json::array());
  if (!list.is_array()) {
    problems.push_back(entry.dump() + ": " + key + " must be a list of names");
    return out;
  }
  for (const json& name : list) {
    if (name.is_string())
      out.push_back(name.get<std::string>());
    else
      problems.push_back(entry.dump() + ": " + key + " must be a list of names");
  }
  return out;
}

bool registered(const bl::TypeInfo& type, const std::string& name) {
  return type.field(name) != nullptr || type.operation(name) != nullptr;
}

// Everything that does not hold between the table and the registry, both ways: each name of the table is
// registered (or deliberately left out, with a reason), and each registered name of a game class is in
// the table or marked as ours, with why.
std::vector<std::string> conformance_problems(const json& table, const bl::TypeRegistry& registry) {
  std::vector<std::string> problems;
  // The code below uses these parts as lists and an object, so a table of the wrong shape ends the
  // check with this single problem.
  if (!table.is_object() || !table.value("components", json()).is_array() ||
      !table.value("ours", json()).is_array() || !table.value("engine", json()).is_object())
    return {"the table is { singleton, engine, components, ours }"};
  // With namespace bl the prefix is bl::, and the colons keep a namespace such as blue from
  // matching. An empty namespace leaves just ::, which is reported.
  const std::string engine_prefix = table["engine"].value("namespace", "") + "::";
  if (engine_prefix == "::") problems.push_back("engine needs the namespace of the engine layer");
  const json& singleton = table.value("singleton", json::object());
  std::vector<std::string> static_names = strings(singleton, "names", problems);
  if (singleton.value("reason", "").empty()) problems.push_back("singleton needs a reason");

  struct Known {
    std::set<std::string> fields, operations;
  };
  std::map<std::string, Known> known;
  // kind is both the key in the entry and the choice between fields and operations. Since into
  // lives on across entries, a name given in components and again in ours is reported as listed
  // twice.
  auto take = [&](const bl::TypeInfo& type, const json& entry, const char* kind,
                  std::set<std::string>& into) {
    const bool field = std::string(kind) == "fields";
    for (const std::string& name : strings(entry, kind, problems)) {
      if (field ? !type.field(name) : !type.operation(name))
        problems.push_back(type.name + " has no " + (field ? "field " : "operation ") + name);
      if (!into.insert(name).second) problems.push_back(type.name + "." + name + " is listed twice");
    }
  };

  // Covers components only, since a class may appear in ours as well, with the names that are
  // added to it.
  std::set<std::string> listed;
  for (const json& entry : table["components"]) {
    const std::string cls = entry.value("class", "");
    if (!listed.insert(cls).second) problems.push_back(cls + " is listed twice");
    const bl::TypeInfo* type = registry.find(cls);
    if (!type) {
      problems.push_back(cls + " is not registered");
      continue;
    }
    // known[cls] makes an entry even when both lists are empty, so a class without members still
    // counts as listed.
    take(*type, entry, "fields", known[cls].fields);
    take(*type, entry, "operations", known[cls].operations);
    std::vector<std::string> left_out;
    for (const json& item : entry.value("left_out", json::array())) {
      if (!item.is_object() || !item.value("name", json()).is_string() || item.value("reason", "").empty()) {
        problems.push_back(cls + ": left_out " + item.dump() + " needs a name and a reason");
        continue;
      }
      left_out.push_back(item["name"].get<std::string>());
    }
    // Classes marked as singletons share the static names, which saves a left_out item in each.
    if (entry.value("singleton", false))
      left_out.insert(left_out.end(), static_names.begin(), static_names.end());
    for (const std::string& name : left_out)
      if (registered(*type, name))
        problems.push_back(cls + "." + name + " is registered: list it instead of leaving it out");
  }

  for (const json& entry : table["ours"]) {
    const std::string cls = entry.value("class", "");
    if (entry.value("why", "").empty()) problems.push_back("ours entry " + cls + " needs a why");
    const bl::TypeInfo* type = registry.find(cls);
    if (!type) {
      problems.push_back(cls + " (ours) is not registered");
      continue;
    }
    take(*type, entry, "fields", known[cls].fields);
    take(*type, entry, "operations", known[cls].operations);
  }

  // The other direction. Engine classes are skipped by namespace, and a class the table does not
  // know gives one problem instead of one for each member.
  for (const bl::TypeInfo* type : registry.all()) {
    if (class_name_of(*type).starts_with(engine_prefix)) continue;
    auto it = known.find(type->name);
    if (it == known.end()) {
      problems.push_back(type->name + " is registered but neither in the table nor marked ours");
      continue;
    }
    for (const bl::FieldInfo& f : type->fields)
      if (!it->second.fields.contains(f.name))
        problems.push_back(type->name + "." + f.name +
                           " is registered but neither in the table nor marked ours");
    for (const bl::OperationInfo& op : type->operations)
      if (!it->second.operations.contains(op.name))
        problems.push_back(type->name + "." + op.name +
                           " is registered but neither in the table nor marked ours");
  }
  return problems;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n  " + l;
  return out;
}

TEST(Conformance, EveryNameOfTheTableIsRegisteredAndNoOtherOfTheGame) {
  busline::register_all_types();
  std::ifstream in(BUSLINE_CONFORMANCE_TABLE);
  ASSERT_TRUE(in) << BUSLINE_CONFORMANCE_TABLE;
  // With exceptions off, bad JSON gives a discarded value, which the next line turns into a
  // failure that names the file.
  json table = json::parse(in, nullptr, /*allow_exceptions=*/false);
  ASSERT_FALSE(table.is_discarded()) << BUSLINE_CONFORMANCE_TABLE << " is not JSON";
  std::vector<std::string> problems = conformance_problems(table, bl::type_registry());
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

// A game class and an engine class in a registry of their own.
class Stop : public bl::Component {
 public:
  int bell = 0;
  void Ring() {}
};

}  // namespace

namespace bl {
namespace {
// Declared inside bl so that its name starts with the engine prefix; its field glow is then
// skipped though no table lists it.
class Lamp : public Component {
 public:
  float glow = 0;
};
}  // namespace
}  // namespace bl

namespace {

// Each case patches a table that agrees with the registry and states the exact problems, in the
// order conformance_problems adds them.
TEST(Conformance, TheCheckFailsEitherWay) {
  bl::TypeRegistry registry;
  registry.add<Stop>("Stop").field("bell", &Stop::bell).operation("Ring", &Stop::Ring);
  registry.add<bl::Lamp>("Lamp").field("glow", &bl::Lamp::glow);
  const json base = json::parse(R"({
    "singleton": { "names": ["_instance"], "reason": "static" },
    "engine": { "namespace": "bl", "why": "the engine's own" },
    "components": [ { "class": "Stop", "fields": ["bell"], "operations": ["Ring"], "singleton": true,
                      "left_out": [ { "name": "tune", "reason": "not a value" } ] } ],
    "ours": [] })");
  struct Case {
    const char* what;
    const char* change;  // a JSON merge patch on the base table
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {"the names as registered; the engine class's own are not asked for", "{}", {}},
      {"an empty table",
       R"({ "components": [] })",
       {"Stop is registered but neither in the table nor marked ours"}},
      {"a listed name not registered",
       R"({ "components": [ { "class": "Stop", "fields": ["bell", "horn"], "operations": ["Ring"] } ] })",
       {"Stop has no field horn"}},
      {"a registered name not listed",
       R"({ "components": [ { "class": "Stop", "fields": ["bell"] } ] })",
       {"Stop.Ring is registered but neither in the table nor marked ours"}},
      {"a registered name marked ours",
       R"({ "components": [ { "class": "Stop", "fields": ["bell"] } ],
            "ours": [ { "class": "Stop", "operations": ["Ring"], "why": "ours" } ] })",
       {}},
      {"ours without why",
       R"({ "components": [ { "class": "Stop", "fields": ["bell"] } ],
            "ours": [ { "class": "Stop", "operations": ["Ring"] } ] })",
       {"ours entry Stop needs a why"}},
      {"a registered name left out",
       R"({ "components": [ { "class": "Stop", "fields": ["bell"], "operations": ["Ring"],
                              "left_out": [ { "name": "bell", "reason": "no" } ] } ] })",
       {"Stop.bell is registered: list it instead of leaving it out"}},
      {"a name left out without a reason",
       R"({ "components": [ { "class": "Stop", "fields": ["bell"], "operations": ["Ring"],
                              "left_out": [ { "name": "tune" } ] } ] })",
       {R"(Stop: left_out {"name":"tune"} needs a name and a reason)"}},
      {"a class that is not registered",
       R"({ "components": [ { "class": "Stop", "fields": ["bell"], "operations": ["Ring"] }, { "class": "Bus" } ] })",
       {"Bus is not registered"}},
  };
  for (const Case& c : cases) {
    json table = base;
    // A merge patch replaces arrays whole, so a case that touches components writes the Stop entry
    // out again, and that entry loses singleton and left_out unless it repeats them. Keys that the
    // patch does not name stay as in base.
    table.merge_patch(json::parse(c.change));
    EXPECT_EQ(conformance_problems(table, registry), c.problems) << c.what;
  }
  // A static name registered on a singleton's class.
  registry.add<Stop>("Stop")
      .field("bell", &Stop::bell)
      .field("_instance", &Stop::bell)
      .operation("Ring", &Stop::Ring);
  // base marks Stop as a singleton, so _instance counts as left out and gives the first problem;
  // it is in no list either, which gives the second.
  EXPECT_EQ(
      conformance_problems(base, registry),
      (std::vector<std::string>{"Stop._instance is registered: list it instead of leaving it out",
                                "Stop._instance is registered but neither in the table nor marked ours"}));
}

}  // namespace
