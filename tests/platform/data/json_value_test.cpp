#include <gtest/gtest.h>

#include "platform/data/json_value.h"
#include "platform/data/test_types.h"

namespace bl::test {
namespace {

using nlohmann::json;

FieldType of(FieldKind kind) {
  FieldType t;
  t.kind = kind;
  return t;
}

TEST(JsonToValue, ConvertsWhatFitsAndNamesWhatDoesNot) {
  register_test_types();
  FieldType mood = detail::field_type_of<Mood>();
  FieldType codes = detail::field_type_of<std::vector<int>>();
  struct Case {
    FieldType type;
    const char* json;
    std::string formatted;  // the value read, or the error
  };
  const Case cases[] = {
      {of(FieldKind::Float), "3", "3"},
      {of(FieldKind::Float), "1e300", "expected a number within float range, found 1e+300"},
      {of(FieldKind::Int), "-7", "-7"},
      {of(FieldKind::Int), "3000000000",
       "expected an integer from -2147483648 to 2147483647, found 3000000000"},
      {of(FieldKind::Bool), "0", "expected a boolean, found 0"},
      {of(FieldKind::String), R"("a \"b\"")", R"("a \"b\"")"},
      {of(FieldKind::String), R"({"a": 1})", "expected a string, found an object"},
      {of(FieldKind::Vec3), "[1, 2.5, -3]", "(1, 2.5, -3)"},
      {of(FieldKind::Vec3), R"([1, "2", 3])", "expected a number, found \"2\""},
      {mood, R"("Late")", "Late"},
      {codes, "[1, 2]", "[1, 2]"},
      {codes, "[1, 2.5]", "expected an integer, found 2.5"},
      {of(FieldKind::Object), "null", "none"},
      {of(FieldKind::Object), R"("Bus")", "references are resolved by the scene loader only"},
      {of(FieldKind::Int), R"("a string far too long to be shown in full in any message")",
       R"(expected an integer, found "a string far too long to be shown in ful...")"},
  };
  for (const Case& c : cases) {
    Value v;
    std::string error;
    bool ok = json_to_value(json::parse(c.json), c.type, v, error);
    EXPECT_EQ(ok ? format_value(v) : error, c.formatted) << c.json;
    EXPECT_EQ(ok, error.empty()) << c.json;
  }
  Value late;
  std::string error;
  ASSERT_TRUE(json_to_value(json("Late"), mood, late, error));
  EXPECT_EQ(late.as<EnumValue>().index, 2);
}

}  // namespace
}  // namespace bl::test
