/*
 * Checks json_to_value(), which turns parsed JSON into a Value of a given FieldType or says what
 * was expected and what was found. The tables run one conversion per row and compare either the
 * value written out by format_value() or the error's text. A second table checks the error's
 * where, the path below the converted value.
 */
#include <gtest/gtest.h>

#include "platform/data/json_value.h"
#include "platform/data/test_types.h"

namespace bl::test {
namespace {

using nlohmann::json;

// Sets the kind alone, which is enough for plain kinds. An enum also needs its names and a list
// its item type, so those come from detail::field_type_of.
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
  // Ranges are checked, not wrapped or rounded: 1e300 fits a double but no float, and 3000000000
  // is above the largest int, 2147483647. The last row's string is cut after 40 characters, so a
  // message stays short whatever the data holds.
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
    Result<Value> v = json_to_value(json::parse(c.json), c.type);
    EXPECT_EQ(v.ok() ? format_value(v.value()) : v.error().what, c.formatted) << c.json;
  }
  Result<Value> late = json_to_value(json("Late"), mood);
  ASSERT_TRUE(late.ok());
  // Indexes count from 0, so Late after Calm and Busy is 2.
  EXPECT_EQ(late.value().as<EnumValue>().index, 2);
}

// The error says where below the value it failed: what a scene file's message puts after the field's
// pointer.
TEST(JsonToValue, AnErrorInsideAListSaysWhichItem) {
  struct Case {
    FieldType type;
    const char* json;
    const char* where;
    const char* what;
  };
  // Each level adds its index to the path: in [[1], [2, 3], [4, 5.5]] the 5.5 is item 1 of list 2,
  // hence "/2/1". When the value itself is of the wrong kind, the path is empty.
  const Case cases[] = {
      {detail::field_type_of<std::vector<Vec3>>(), R"([[1, 2, 3], [1, "x", 3]])", "/1/1",
       "expected a number, found \"x\""},
      {detail::field_type_of<std::vector<std::vector<int>>>(), "[[1], [2, 3], [4, 5.5]]", "/2/1",
       "expected an integer, found 5.5"},
      {detail::field_type_of<std::vector<int>>(), R"({"a": 1})", "",
       "expected a list of an integer, found an object"},
  };
  for (const Case& c : cases) {
    Result<Value> v = json_to_value(json::parse(c.json), c.type);
    ASSERT_FALSE(v.ok()) << c.json;
    EXPECT_EQ(v.error().where, c.where) << c.json;
    EXPECT_EQ(v.error().what, c.what) << c.json;
  }
}

}  // namespace
}  // namespace bl::test
