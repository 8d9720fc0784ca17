#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/register_types.h"
#include "platform/data/type_registry.h"

namespace bl::test {
namespace {

// Every class that scene files and scripts name, with the fields and operations they rely on, is
// registered under those names.
TEST(Conformance, EveryListedClassIsRegisteredWithItsFieldsAndOperations) {
  busline::register_all_types();
  std::ifstream in(BUSLINE_CONFORMANCE_TABLE);
  ASSERT_TRUE(in) << BUSLINE_CONFORMANCE_TABLE;
  nlohmann::json table = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  ASSERT_TRUE(table.is_array()) << "the table is a list of { class, fields, operations }";
  for (const nlohmann::json& entry : table) {
    ASSERT_TRUE(entry.is_object() && entry.contains("class")) << entry.dump();
    const std::string name = entry["class"].get<std::string>();
    const TypeInfo* type = type_registry().find(name);
    if (!type) {
      ADD_FAILURE() << name << " is not registered";
      continue;
    }
    for (const auto& field : entry.value("fields", nlohmann::json::array()))
      EXPECT_NE(type->field(field.get<std::string>()), nullptr) << name << " has no field " << field;
    for (const auto& op : entry.value("operations", nlohmann::json::array()))
      EXPECT_NE(type->operation(op.get<std::string>()), nullptr) << name << " has no operation " << op;
  }
}

}  // namespace
}  // namespace bl::test
