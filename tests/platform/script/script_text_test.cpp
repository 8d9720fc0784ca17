/*
 * Checks two parsers: parse_script, which cuts a script into numbered lines of tokens, and
 * parse_whole_literal, which reads one value that must fill the whole string. The two tests share
 * no state, and each covers accepted text as well as text that must be refused.
 */
#include <gtest/gtest.h>

#include "platform/script/script_text.h"

namespace bl::script {
namespace {

TEST(ScriptText, WordsQuotesAndComments) {
  Result<std::vector<ScriptLine>> parsed = parse_script(
      "# a comment line\n"
      "\n"
      "expect text Label \"Level No  \\\"3\\\" \\\\\"  # trailing comment\n"
      "   count #water\n"
      "frames 10 #not-a-comment\n",
      "a.txt");
  ASSERT_TRUE(parsed.ok()) << parsed.error().message();
  const std::vector<ScriptLine>& lines = parsed.value();
  ASSERT_EQ(lines.size(), 3u);
  // The comment and the blank line give no entry but still count, so the first kept line is number
  // 3.
  EXPECT_EQ(lines[0].number, 3);
  ASSERT_EQ(lines[0].tokens.size(), 4u);
  EXPECT_EQ(lines[0].tokens[3].text, "Level No  \"3\" \\");
  EXPECT_TRUE(lines[0].tokens[3].quoted);
  // The line's text keeps its quotes and backslashes as typed, while the token above is unescaped.
  // The trailing comment and the spaces before it are gone from both.
  EXPECT_EQ(lines[0].text, "expect text Label \"Level No  \\\"3\\\" \\\\\"");
  // A # with a letter right after it is an ordinary token; the comments above have a space after
  // theirs.
  EXPECT_EQ(lines[1].tokens[1].text, "#water");
  EXPECT_EQ(lines[2].tokens.size(), 3u);

  Result<std::vector<ScriptLine>> bad = parse_script("frames 1\nexpect text A \"open\n", "a.txt");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().where, "a.txt:2");
}

TEST(ScriptText, Literals) {
  struct Case {
    const char* text;
    Literal::Kind kind;
    bool ok;
  };
  for (Case c :
       {Case{"5", Literal::Kind::Number, true}, Case{"-0.25", Literal::Kind::Number, true},
        Case{"1e-3", Literal::Kind::Number, true}, Case{"true", Literal::Kind::Bool, true},
        Case{"\"a \\\"b\\\"\"", Literal::Kind::String, true}, Case{"Canvas/Panel", Literal::Kind::Word, true},
        Case{"(1, 2.5, -3)", Literal::Kind::Tuple, true}, Case{"[\"a\", [1]]", Literal::Kind::List, true},
        Case{"[]", Literal::Kind::List, true}, Case{"(1, 2", Literal::Kind::Tuple, false},
        Case{"\"open", Literal::Kind::String, false}, Case{"1 2", Literal::Kind::Number, false},
        Case{"", Literal::Kind::Word, false}}) {
    Literal l;
    std::string error;
    bool ok = parse_whole_literal(c.text, l, error);
    EXPECT_EQ(ok, c.ok) << c.text << ": " << error;
    // The kind is compared only for accepted text, so the kind in a failing row has no effect.
    if (ok && c.ok) {
      EXPECT_EQ(l.kind, c.kind) << c.text;
    }
  }
  Literal l;
  std::string error;
  ASSERT_TRUE(parse_whole_literal("(1, 2.5, -3)", l, error));
  EXPECT_EQ(l.items[2].number, -3);
  EXPECT_TRUE(l.items[0].integer);
  EXPECT_FALSE(l.items[1].integer);
}

}  // namespace
}  // namespace bl::script
